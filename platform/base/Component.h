// TComponent: something a form owns and tells about its window's life.
// TComponentOwner: what a component knows of its form (the framework's TForm):
// the window, and the list it is in. Down here, so a component of any floor
// above the base (the display's) needs nothing of the framework on top.
#pragma once

#include <SDL.h>

class TObject {
 public:
  virtual ~TObject() = default;
};

class TComponent;

class TComponentOwner {
 public:
  virtual SDL_Window* Window() const = 0;
  // True when the window is a host's, not ours.
  virtual bool Hosted() const = 0;
  virtual void AddComponent(TComponent* component) = 0;
  virtual void RemoveComponent(TComponent* component) = 0;

 protected:
  ~TComponentOwner() = default;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponentOwner* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponentOwner* Owner() const { return owner_; }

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
  TComponentOwner* owner_;
};
