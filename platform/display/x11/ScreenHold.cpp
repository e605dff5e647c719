// The screen held on X11: the server's own screen saver kept from blanking us,
// our mode on our monitor, black covers on the other monitors, and the
// keyboard and the pointer, taken in that order (the covers
// come before the grabs: SDL lets go of them when its windows come and go)
// and given back the other way, the input last: what the user types while the
// desktop's mode comes back still goes nowhere.
#include "platform/display/x11/ScreenHold.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/display/sdl/ModeSwitch.h"
#include "platform/display/x11/Covers.h"
#include "platform/display/x11/InputGrab.h"
#include "platform/display/x11/LayoutRepair.h"
#include "platform/display/x11/Monitors.h"
#include "platform/display/x11/ScreenWatch.h"
#include "platform/display/x11/ServerSaver.h"
#include "platform/display/x11/X11Window.h"

namespace {

class TX11Hold final : public TScreenHold {
 public:
  // Made before the window shows: SDL gives a window it shows the focus
  // itself where there is no window manager.
  TX11Hold(SDL_Window* window, const TScreenMode& wanted, std::function<void()> rebase)
      : window_(window), mode_(window, wanted), rebase_(std::move(rebase)) {
    Window xwindow = None;
    if (X11Of(window_, display_, xwindow)) XGetInputFocus(display_, &focusFound_, &focusRevert_);
    screenFound_ = FindScreen(window_);
  }
  ~TX11Hold() override;

  void Take(const std::function<void()>& modeSet) override;
  bool BeforeFrame() override;
  bool FollowMonitorChange() override;
  bool HandleEvent(const SDL_Event& event) override;
  bool CoverOrigin(Uint32 windowId, SDL_Point& origin) const override {
    return covers_.Origin(windowId, origin);
  }
  bool CoversScreen() const override { return holding_; }
  void BoxShowing(bool showing) override;

 private:
  void FitToMonitors();
  void Refit();
  void KeepInput(bool focusLost);
  void GiveFocusBack();

  SDL_Window* window_;
  TModeSwitch mode_;
  std::function<void()> rebase_;
  TInputGrab grab_;
  TMonitorCovers covers_;                      // the other monitors, while we hold the input
  std::unique_ptr<TScreenWatch> watch_;        // what other clients do, while we hold the input
  std::unique_ptr<TServerSaver> serverSaver_;  // kept from blanking us, while we show
  Display* display_ = nullptr;                 // SDL's connection
  Window focusFound_ = PointerRoot;            // the keyboard focus as we found it
  int focusRevert_ = RevertToPointerRoot;
  TScreenFound screenFound_;  // what SDL does not put back as it was
  bool holding_ = false;      // the keyboard and the pointer are ours while the screen is
};

void TX11Hold::Take(const std::function<void()>& modeSet) {
  mode_.Switch();
  modeSet();
  // After the switch: a server's saver that is on already (what started us)
  // keeps the monitors dark through it, and they wake into our picture.
  if (display_ != nullptr) serverSaver_ = std::make_unique<TServerSaver>(display_);
  watch_ = std::make_unique<TScreenWatch>(
      window_, [this](const XEvent& event) { grab_.TakeFocusBackAtLoss(event); });
  FitToMonitors();
  grab_.Hold(window_);
  holding_ = true;
  // SDL learns of the window's moves and resizes only as it reads their X
  // events, and each one it reads after the frames' framebuffer was made has
  // it drop that framebuffer and make another. The take's own (the move to
  // the monitor's origin, the fit) are read now, before there is one.
  if (display_ != nullptr) {
    XSync(display_, False);
    SDL_PumpEvents();
  }
}

TX11Hold::~TX11Hold() {
  if (holding_) {
    grab_.HoldPastWindow();
    watch_.reset();
    covers_.Uncover();
  }
  if (mode_.FullScreen()) {
    mode_.LeaveFullScreen();
    PutMonitorsBack(window_, screenFound_, {mode_.Held().x, mode_.Held().y});
    MakeRoomBeside(window_, mode_.Held());
    GiveScreenBack(window_, screenFound_);
  }
  mode_.EndGuard();
  grab_.End();
  GiveFocusBack();
  serverSaver_.reset();
}

// Our windows had the keyboard focus; as they go it would fall to None where
// no window manager sets it, and keys would reach nothing. The window that had
// it gets it back, if it is still shown; else the window under the pointer.
void TX11Hold::GiveFocusBack() {
  if (display_ == nullptr || !holding_) return;
  Window focus = focusFound_;
  int revert = focusRevert_;
  XWindowAttributes attributes{};
  if (focus != None && focus != PointerRoot &&
      (XGetWindowAttributes(display_, focus, &attributes) == 0 ||  // gone: an error, ignored
       attributes.map_state != IsViewable)) {
    focus = PointerRoot;
    revert = RevertToPointerRoot;
  }
  if (focus == None) focus = PointerRoot;
  XSetInputFocus(display_, focus, revert, CurrentTime);
  XSync(display_, False);
}

// The monitor our window shows on keeps the picture; every other monitor gets
// a black window. When another client changes that monitor's mode, the window
// follows its size and the picture is fitted into it, so nothing of the
// desktop shows: the mode is theirs to set, and the desktop's comes back at
// the end.
void TX11Hold::FitToMonitors() {
  if (watch_) watch_->MonitorsRead();
  const std::vector<SDL_Rect> monitors = MonitorAreas(window_);
  if (monitors.empty()) return;
  SDL_Point origin{0, 0};
  SDL_GetWindowPosition(window_, &origin.x, &origin.y);
  const SDL_Rect shown = MonitorAt(monitors, origin);
  covers_.Cover(monitors, shown);
  int width = 0;
  int height = 0;
  WindowSizeOnServer(window_, width, height);
  if (origin.x != shown.x || origin.y != shown.y || width != shown.w || height != shown.h) {
    PlaceWindow(window_, shown);
  }
}

// A monitor that came or went, or a cover another program took away, moves
// the windows, may move the pointer, and SDL lets go of the grabs when its
// windows change: everything is fitted and taken again. The pointer is
// rebased by whoever asked.
void TX11Hold::Refit() {
  FitToMonitors();
  grab_.HoldAgain();
}

bool TX11Hold::FollowMonitorChange() {
  if (!holding_ || !watch_->MonitorsChanged()) return false;
  Refit();
  return true;
}

// Drawn whole at once over what showed above us, not left to the exposure
// that follows a frame later.
bool TX11Hold::BeforeFrame() {
  if (FollowMonitorChange()) rebase_();
  if (holding_) grab_.Poll();
  return holding_ && watch_->StackingChanged() && covers_.KeepOnTop(window_);
}

// The grabs are let go while an error box shows, or the box could get
// neither keys nor clicks.
void TX11Hold::BoxShowing(bool showing) {
  if (!holding_) return;
  if (showing) {
    grab_.Release();
  } else {
    grab_.HoldAgain();
  }
}

bool TX11Hold::HandleEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return false;
  SDL_Point cover{0, 0};
  if (covers_.Origin(event.window.windowID, cover)) {
    if (event.window.event == SDL_WINDOWEVENT_MOVED ||
        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      rebase_();
    } else if (holding_ && event.window.event == SDL_WINDOWEVENT_HIDDEN) {
      // Unmapped or destroyed by another program: that monitor would show
      // the desktop. The covers are made anew.
      covers_.Uncover();
      Refit();
      rebase_();
    }
    return true;  // black by the server's own hand; their focus comes and goes with ours
  }
  // Ours, or one of a cover since made anew.
  if (holding_ && (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
    KeepInput(event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
  }
  return false;
}

// SDL lets go of the keyboard and the pointer at every focus change of its
// windows: they are taken again at once. A window that took the focus while we
// cover the screen (a dialog popping up, a focus request) would get whatever
// the user types next without being seen: the focus comes back to us, and our
// window goes back on top.
void TX11Hold::KeepInput(bool focusLost) {
  if (focusLost) {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }
  grab_.HoldAgain();
}

}  // namespace

std::unique_ptr<TScreenHold> HoldX11Screen(SDL_Window* window, const TScreenMode& wanted,
                                           std::function<void()> rebase) {
  return std::make_unique<TX11Hold>(window, wanted, std::move(rebase));
}
