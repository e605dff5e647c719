// The screen held on Wayland: no mode to switch to (nor to restore), no input
// to grab (the compositor gives a full-screen surface the keyboard and the
// pointer); black surfaces on the other outputs, and the keys SDL loses read
// in the user's layout.
#include "platform/display/wayland/ScreenHold.h"

#include <memory>

#include "platform/display/wayland/LayoutKeys.h"
#include "platform/display/wayland/OutputCovers.h"
#include "platform/display/wayland/StartGuard.h"

namespace {

class TWaylandHold final : public TScreenHold {
 public:
  // Made before the window shows, which waits for the compositor.
  explicit TWaylandHold(SDL_Window* window)
      : window_(window), starting_(std::make_unique<TStartGuard>(window)) {}

  void Take(const std::function<void()>& modeSet) override {
    // Right now, with the window just made full screen where the compositor
    // put it; later SDL would work it out from the window's last known size,
    // stale while outputs come, go and change scale (a docking profile).
    ours_ = SDL_GetWindowDisplayIndex(window_);
    covers_.Cover(window_, ours_);
    // SDL turns text input on only where the seat had a keyboard when it
    // started; a compositor may add it later.
    SDL_StartTextInput();
    layoutKeys_ = std::make_unique<TLayoutKeys>(window_);
    starting_.reset();
    modeSet();
  }

  bool HandleEvent(const SDL_Event& event) override {
    if (event.type == SDL_DISPLAYEVENT && (event.display.event == SDL_DISPLAYEVENT_CONNECTED ||
                                           event.display.event == SDL_DISPLAYEVENT_DISCONNECTED)) {
      // An output plugged in while we run would show the desktop: every
      // output but ours is covered anew. A compositor puts its own cursor back
      // on every output when one comes (sway does), over our surfaces too: the
      // one we set (none, where it is hidden) is set again.
      FollowOurs(event.display);
      Recover();
      return true;
    }
    if (event.type == SDL_WINDOWEVENT && covers_.Covers(event.window.windowID)) {
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        covers_.Refresh(event.window.windowID);
      return true;
    }
    return false;
  }

  bool SurfacesGetEveryMove() const override { return true; }

  bool BeforeFrame() override {
    if (!covers_.Stale()) return false;
    Recover();
    return true;
  }

 private:
  void Recover() {
    covers_.Uncover();
    covers_.Cover(window_, ours_);
    SDL_SetCursor(nullptr);
  }

  // SDL adds an output at the end of its list and closes the gap where one
  // went: ours keeps its place among the others. Where ours went itself, the
  // compositor has put the window on another, which SDL's own answer names
  // best.
  void FollowOurs(const SDL_DisplayEvent& event) {
    if (event.event != SDL_DISPLAYEVENT_DISCONNECTED) return;
    const int gone = static_cast<int>(event.display);
    if (gone < ours_) {
      --ours_;
    } else if (gone == ours_) {
      ours_ = SDL_GetWindowDisplayIndex(window_);
    }
  }

  SDL_Window* window_;
  TOutputCovers covers_;
  std::unique_ptr<TStartGuard> starting_;  // until the screen is held
  std::unique_ptr<TLayoutKeys> layoutKeys_;
  int ours_ = 0;  // the SDL display our window shows on
};

}  // namespace

std::unique_ptr<TScreenHold> HoldWaylandScreen(SDL_Window* window, const TScreenMode& /*wanted*/,
                                               std::function<void()> /*rebase*/) {  // NOLINT
  // (The record's factory signature: the other holds keep `rebase`.)
  return std::make_unique<TWaylandHold>(window);
}
