/*
 * Keeps a component in its owner's list from construction to destruction, so a non-null owner must
 * outlive it.
 */
#include "platform/framework/Component.h"

#include "platform/framework/Form.h"

TComponent::TComponent(TForm* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->AddComponent(this);
}

TComponent::~TComponent() {
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}
