/*
 * Ties a component's lifetime to its place in the owner's list.
 */
#include "platform/base/Component.h"

TComponent::TComponent(TComponentOwner* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->AddComponent(this);
}

TComponent::~TComponent() {
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}
