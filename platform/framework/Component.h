// TComponent: something a form owns and tells about its window's life.
#pragma once

#include <SDL.h>

#include "platform/framework/Application.h"

class TForm;

class TComponent : public TObject {
 public:
  explicit TComponent(TForm* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TForm* Owner() const { return owner_; }

  // The owner's window is about to be shown for the first time: the desktop
  // is still as the user left it.
  virtual void FormShowing() {}
  // The owner's window has just been shown for the first time.
  virtual void FormShown() {}
  // The owner's window is about to be destroyed.
  virtual void FormWindowDestroying() {}
  // A window event for the owner; returns true when the component handled it
  // fully (the form then does nothing more with it).
  virtual bool HandleEvent(const SDL_Event& /*event*/) { return false; }
  // A modal error box is about to show (true) or has closed (false): what
  // holds the keyboard or the pointer lets them go meanwhile.
  virtual void BoxShowing(bool /*showing*/) {}

 private:
  TForm* owner_;
};
