// The screen held on Windows: our mode on our monitor, guarded by the
// watchdog, a black window over every other monitor (Covers.h), their modes
// untouched, and every key ours (InputGrab.h). A full-screen window on top has
// the keyboard and the mouse there; a window that takes the focus while we
// cover the screen gets it taken back.
//
// Another program's topmost window (a pop-up, a notification shown without
// taking the foreground) would show above ours and take the moves and clicks
// over it: ours is topmost too while it covers the screen, and goes back
// above any visible window of another program's that came above it. (Looked
// at, not heard: Wine reports no other program's window shown to an event
// hook, and the look is one call while ours is on top.) The look, like the
// covers' remaking, runs on the tending timer of our window (ScreenWatch.h).
//
// The covers are made anew on every display change (a monitor switched on,
// off or moved) and on any cover another program closed or hid. A change is
// heard (WM_DISPLAYCHANGE, by our own window too) and also seen: the tending
// timer compares the monitors with those the covers were made for, since not
// every system sends the message (Wine sends none for a monitor lit from
// outside it).
//
// The modes every monitor had at the start are put back by the hold itself
// (DesktopModes.h), and the mode guard is told "restored" only once they are.
#include "platform/display/windows/ScreenHold.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/display/sdl/ModeSwitch.h"
#include "platform/display/windows/Covers.h"
#include "platform/display/windows/DesktopModes.h"
#include "platform/display/windows/InputGrab.h"
#include "platform/display/windows/ScreenWatch.h"

namespace {

class TWindowsHold final : public TScreenHold {
 public:
  TWindowsHold(SDL_Window* window, const TScreenMode& wanted, std::function<void()> rebase)
      : window_(window), mode_(window, wanted), rebase_(std::move(rebase)) {}
  ~TWindowsHold() override {
    watch_.Stop();
    covers_.Uncover();
    mode_.LeaveFullScreen();
    const bool putBack = desktop_.PutBack();
    // The keys stay ours until the desktop is back: one typed while our
    // window still shows would go to whatever window is hidden under it.
    grab_.End();
    if (putBack) {
      mode_.EndGuard();
    } else {
      std::fputs(
          "zorvane: the display modes found at the start could not all be put back; "
          "the mode guard tries the saved ones once the saver has gone\n",
          stderr);
    }
  }

  void Take(const std::function<void()>& modeSet) override {
    watch_.Listen(
        window_,
        [this] {
          covers_.DisplayChanged();
          changedAt_ = GetTickCount64();
        },
        [this] { Tend(); });
    mode_.Switch();
    grab_.Hold(window_);
    taken_ = true;
    Cover();
    watch_.StartTending();
    modeSet();
  }

  // The covers are remade by Tend, on the timer.
  bool BeforeFrame() override {
    if (!recovered_) return false;
    // The pointer may be somewhere else of ours now, and the frame goes out whole.
    recovered_ = false;
    rebase_();
    return true;
  }

  // Read with a pointer move: a change of the monitors, heard or seen now,
  // makes the covers anew. The system moves the pointer as the monitors
  // change (off a monitor that went or shrank, to an edge), at once or a
  // while after (Wine: 150 ms and more after its WM_DISPLAYCHANGE): a move
  // read while a change settles is where the pointer now is, no move of the
  // user's. One after that counts again.
  bool FollowMonitorChange() override {
    if (!taken_ || boxShowing_) return false;
    if (covers_.StaleNow()) Remake();
    return changedAt_ != 0 && GetTickCount64() - changedAt_ < kSettleMs;
  }

  // The system's move comes before the change shows to us too (Wine: 80 ms
  // before its WM_DISPLAYCHANGE). Ending the saver a quarter of a second
  // later than the move is nothing a user sees: giving the mode back takes
  // longer.
  int MovesHeldBackMs() const override { return 250; }

  bool HandleEvent(const SDL_Event& event) override {
    if (taken_ && event.type == SDL_WINDOWEVENT &&
        event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
    return false;
  }

  bool CoverOrigin(Uint32 windowId, SDL_Point& origin) const override {
    return covers_.Origin(windowId, origin);
  }

  bool CoversScreen() const override { return taken_; }

  void BoxShowing(bool showing) override {
    boxShowing_ = showing;
    grab_.BoxShowing(showing);
  }

 private:
  void Cover() {
    covers_.Cover(watch_.Window());
    covers_.PutOnTop(watch_.Window());
    // Ours keeps the keyboard over the covers.
    if (!covers_.Empty()) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
  }

  // Whether or not frames run: the covers where the monitors now are, ours
  // on top. Not while an error box of ours is open.
  void Tend() {
    if (!taken_ || boxShowing_) return;
    if (covers_.Stale()) Remake();
    if (OthersAbove()) covers_.PutOnTop(watch_.Window());
  }

  void Remake() {
    covers_.Uncover();
    Cover();
    recovered_ = true;
    changedAt_ = GetTickCount64();
  }

  // A visible window of another program's above ours (our error box, owned
  // by our window, is ours and stays above).
  bool OthersAbove() const {
    if (watch_.Window() == nullptr) return false;
    const DWORD process = GetCurrentProcessId();
    for (HWND above = GetWindow(watch_.Window(), GW_HWNDPREV); above != nullptr;
         above = GetWindow(above, GW_HWNDPREV)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(above, &owner);
      if (owner != process && IsWindowVisible(above)) return true;
    }
    return false;
  }

  SDL_Window* window_;
  TDesktopModes desktop_;  // read before the switch, when the hold is made
  TModeSwitch mode_;
  std::function<void()> rebase_;
  TScreenWatch watch_;
  TMonitorCovers covers_;
  TInputGrab grab_;
  std::atomic<bool> taken_{false};
  std::atomic<bool> boxShowing_{false};
  bool recovered_ = false;  // covers made anew since the last frame
  static constexpr ULONGLONG kSettleMs = 1000;
  ULONGLONG changedAt_ = 0;  // the last change of the monitors heard or seen, if any
};

}  // namespace

std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted,
                                               std::function<void()> rebase) {
  return std::make_unique<TWindowsHold>(window, wanted, std::move(rebase));
}
