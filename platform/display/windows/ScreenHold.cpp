// The screen held on Windows: our mode, guarded by the watchdog. A full-screen
// window on top has the keyboard and the mouse there; no grab is needed, but a
// window that takes the focus while we cover the screen would get what the
// user types next without being seen: the focus comes back to us, and our
// window goes back on top.
#include "platform/display/windows/ScreenHold.h"

#include "platform/display/sdl/ModeSwitch.h"

namespace {

class TWindowsHold final : public TScreenHold {
 public:
  TWindowsHold(SDL_Window* window, const TScreenMode& wanted)
      : window_(window), mode_(window, wanted) {}
  ~TWindowsHold() override {
    mode_.LeaveFullScreen();
    mode_.EndGuard();
  }

  void Take() override {
    mode_.Switch();
    taken_ = true;
  }

  bool HandleEvent(const SDL_Event& event) override {
    if (taken_ && event.type == SDL_WINDOWEVENT &&
        event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
    return false;
  }

  bool CoversScreen() const override { return taken_; }

 private:
  SDL_Window* window_;
  TModeSwitch mode_;
  bool taken_ = false;
};

}  // namespace

std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted) {
  return std::make_unique<TWindowsHold>(window, wanted);
}
