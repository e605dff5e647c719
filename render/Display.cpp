#include "render/Display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/Graphics.h"
#include "platform/InputGrab.h"
#include "platform/ModeWatchdog.h"
#include "platform/Monitors.h"
#include "platform/Presenter.h"
#include "platform/Scaler.h"

namespace {
void LogSdlReason(const char* what) {
  std::fprintf(stderr, "zorvane: %s: %s\n", what, SDL_GetError());
}
}  // namespace

TDXDraw::TDXDraw(TForm* owner) : TComponent(owner) {}

TDXDraw::TDXDraw(int surfaceWidth, int surfaceHeight) : TComponent(nullptr) {
  SurfaceWidth = surfaceWidth;
  SurfaceHeight = surfaceHeight;
  surface_ = std::make_unique<TDirectDrawSurface>(surfaceWidth, surfaceHeight);
}

TDXDraw::~TDXDraw() { GiveDisplayBack(); }

void TDXDraw::FormShown() {
  if (attempted_) return;
  attempted_ = true;  // taken or failed, it is never tried again
  try {
    TakeDisplay();
  } catch (const EPlatformError& error) {
    GiveDisplayBack();
    if (!Backend().framesInOwnBuffers) throw;
    // A compositor's window shows nothing of ours until a frame is presented:
    // a saver that cannot present would sit unseen, with nothing to end it.
    Application.EndWithError(std::string("cannot show frames on this Wayland display: ") +
                             error.what());
  } catch (...) {
    GiveDisplayBack();
    throw;
  }
}

void TDXDraw::FormWindowDestroying() { GiveDisplayBack(); }

void TDXDraw::TakeDisplay() {
  SDL_Window* window = Owner()->Window();
  if (window == nullptr) {
    LogSdlReason("no window");
    throw EPlatformError("Primary Surface cannot be made");
  }
  if (Backend().framesInOwnBuffers) {
    TakeComposited(window);
    return;
  }
  if (!Owner()->Hosted()) {
    SwitchMode(window);
    // The covers come before the grabs: SDL lets go of them when its windows
    // come and go.
    WatchMonitors(window);
    FitToMonitors();
    HoldInput(window);
    holding_ = true;
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (screen == nullptr) {
    LogSdlReason("making the window's framebuffer");
    throw EPlatformError("Primary Surface cannot be made");
  }
  picture_ = PictureArea(screen);
  surface_ = DrawnInPlace() ? std::make_unique<TDirectDrawSurface>(screen, picture_)
                            : std::make_unique<TDirectDrawSurface>(SurfaceWidth, SurfaceHeight);
  framebuffer_ = screen;
  SDL_FillRect(screen, nullptr, 0);  // the bars around a fitted picture
  putAll_ = true;
  if (WaitVBlank) vblank_ = std::make_unique<TVBlankClock>(window);
  taken_ = true;
  Flip();  // the new back buffer is black
  RebasePointer();
}

// A compositor's full-screen surface: no mode to switch to (nor to restore),
// no input to grab (the compositor gives a full-screen surface the keyboard
// and the pointer), frames fitted to the output and paced by the compositor.
void TDXDraw::TakeComposited(SDL_Window* window) {
  presenter_ = MakePresenter(window);
  surface_ = std::make_unique<TDirectDrawSurface>(SurfaceWidth, SurfaceHeight);
  outputCovers_.Cover(window);
  // SDL turns text input on only where the seat had a keyboard when it
  // started; a compositor may add it later.
  SDL_StartTextInput();
  taken_ = true;
  Flip();  // the new back buffer is black
  RebasePointer();
}

void TDXDraw::SwitchMode(SDL_Window* window) {
  const std::string modeError = "Display mode cannot be changed (" + std::to_string(DisplayWidth) +
                                "x" + std::to_string(DisplayHeight) + " " +
                                std::to_string(DisplayBitCount) + "bit)";
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode wanted{};
  bool found = false;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n && !found; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    found = mode.w == DisplayWidth && mode.h == DisplayHeight &&
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 == DisplayBitCount;
    if (found) wanted = mode;
  }
  if (!found) throw EPlatformError(modeError);
  // Without a window manager nothing moves the window to the screen's origin
  // when it goes full screen, and SDL ignores moves of a full-screen window:
  // move it first.
  SDL_SetWindowPosition(window, 0, 0);
  GuardScreenMode(window);  // from here on, the desktop's mode comes back however we end
  guarded_ = true;
  if (SDL_SetWindowDisplayMode(window, &wanted) != 0 ||
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    LogSdlReason("switching the display mode");
    throw EPlatformError(modeError);
  }
  fullScreen_ = true;
  SDL_GetWindowPosition(window, &held_.x, &held_.y);
  held_.w = DisplayWidth;
  held_.h = DisplayHeight;
  SDL_DisplayMode current;
  if (SDL_GetCurrentDisplayMode(display, &current) != 0 || current.w != DisplayWidth ||
      current.h != DisplayHeight) {
    LogSdlReason("the display did not take the mode");
    throw EPlatformError(modeError);
  }
}

void TDXDraw::GiveDisplayBack() {
  taken_ = false;
  outputCovers_.Uncover();
  presenter_.reset();  // before SDL's surface goes
  if (holding_) {
    HoldInputPastWindow();
    StopWatchingMonitors();
    covers_.Uncover();
  }
  vblank_.reset();
  surface_.reset();
  framebuffer_ = nullptr;
  if (fullScreen_ && Owner() != nullptr && Owner()->Window() != nullptr) {
    // Leaving full screen puts the desktop's own mode back.
    SDL_SetWindowFullscreen(Owner()->Window(), 0);
    MakeRoomBeside(Owner()->Window(), held_);
  }
  if (guarded_) ScreenModeRestored();
  fullScreen_ = false;
  guarded_ = false;
  // Last: what the user types while the desktop comes back still goes nowhere.
  if (holding_) EndHoldingInput();
  holding_ = false;
}

// The monitor our window shows on keeps the picture; every other monitor gets
// a black window. When another client changes that monitor's mode, the window
// follows its size and the picture is fitted into it, so nothing of the
// desktop shows: the mode is theirs to set, and the desktop's comes back at
// the end.
void TDXDraw::FitToMonitors() {
  SDL_Window* window = Owner()->Window();
  const std::vector<SDL_Rect> monitors = MonitorAreas(window);
  if (monitors.empty()) return;
  SDL_Point origin{0, 0};
  SDL_GetWindowPosition(window, &origin.x, &origin.y);
  const SDL_Rect shown = MonitorAt(monitors, origin);
  covers_.Cover(monitors, shown);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (origin.x != shown.x || origin.y != shown.y || width != shown.w || height != shown.h) {
    PlaceWindow(window, shown);
  }
}

// Where the back buffer shows in the window: the display area where the window
// has the mode's size; anywhere else (a compositor that keeps a full-screen
// window at its monitor's size, a mode another client set, a host's window)
// fitted to the window as an 800 x 600 monitor would show it: as large as
// fits, its shape kept, centred on black.
SDL_Rect TDXDraw::PictureArea(const SDL_Surface* screen) const {
  if (screen->w == SurfaceWidth && screen->h == SurfaceHeight) {
    return Owner()->Hosted() ? SDL_Rect{0, 0, SurfaceWidth, SurfaceHeight}
                             : SDL_Rect{Bounds.x, Bounds.y, SurfaceWidth, SurfaceHeight};
  }
  return TPictureScaler::Fit(SurfaceWidth, SurfaceHeight, screen->w, screen->h);
}

// The back buffer lies in the framebuffer itself where the picture shows at
// 1:1 in our own window; a host's window is placed anew at each size, so it
// keeps memory of its own there too.
bool TDXDraw::DrawnInPlace() const {
  return !Owner()->Hosted() && picture_.w == SurfaceWidth && picture_.h == SurfaceHeight;
}

// A monitor that came or went, or a cover another program took away, moves
// the windows, may move the pointer, and SDL lets go of the grabs when its
// windows change: everything is fitted and taken again, and the pointer is
// where it now is.
void TDXDraw::Refit() {
  FitToMonitors();
  HoldInput();
  RebasePointer();
}

bool TDXDraw::FollowMonitorChange() {
  if (!holding_ || !MonitorsChanged()) return false;
  Refit();
  return true;
}

void TDXDraw::Flip() {
  FollowMonitorChange();
  // Drawn whole at once over what showed above us, not left to the exposure
  // that follows a frame later.
  if (holding_ && StackingChanged() && covers_.KeepOnTop(Owner()->Window())) putAll_ = true;
  if (presenter_) {
    if (!taken_ || surface_->InUse()) return;
    if (WaitVBlank) presenter_->WaitForNext();
    presenter_->Present(surface_->Pixels());
    return;
  }
  if (!taken_ || surface_->InUse() || !ReadyToPut()) return;
  if (vblank_) vblank_->WaitForNext();
  PutOnScreen();
}

// SDL makes the window's framebuffer anew when the window changes size, and
// frees the old one then. A back buffer that lay in the old one has lost its
// memory: it moves into the new one (or into memory of its own, where the
// picture is now fitted), black, and that is what this present shows; the next
// frame is drawn whole. A back buffer of its own is scaled in: only what
// changed since the last frame.
bool TDXDraw::ReadyToPut() {
  SDL_Surface* screen = SDL_GetWindowSurface(Owner()->Window());
  if (screen == nullptr) return false;
  if (screen != framebuffer_) {
    framebuffer_ = screen;
    picture_ = PictureArea(screen);
    putAll_ = true;
    SDL_FillRect(screen, nullptr, 0);  // the bars around the picture
    try {
      if (DrawnInPlace()) {
        surface_->Attach(screen, picture_);
      } else if (surface_->Viewing()) {
        surface_->Attach(nullptr, {0, 0, SurfaceWidth, SurfaceHeight});
      }
    } catch (const EPlatformError&) {
      LogSdlReason("remaking the back buffer");
      GiveDisplayBack();
      return false;
    }
  }
  changed_ = surface_->Views(screen)
                 ? nullptr
                 : &scaler_.Update(surface_->Pixels(), screen, picture_, putAll_);
  return true;
}

void TDXDraw::PutOnScreen() {
  if (putAll_) {
    SDL_UpdateWindowSurface(Owner()->Window());
    putAll_ = false;
  } else if (surface_->Views(framebuffer_)) {
    SDL_UpdateWindowSurfaceRects(Owner()->Window(), &picture_, 1);
  } else if (changed_ != nullptr && !changed_->empty()) {
    SDL_UpdateWindowSurfaceRects(Owner()->Window(), changed_->data(),
                                 static_cast<int>(changed_->size()));
  }
}

bool TDXDraw::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_DISPLAYEVENT && presenter_ &&
      (event.display.event == SDL_DISPLAYEVENT_CONNECTED ||
       event.display.event == SDL_DISPLAYEVENT_DISCONNECTED)) {
    // An output plugged in while we run would show the desktop: every
    // output but ours is covered anew. A compositor puts its own cursor back
    // on every output when one comes (sway does), over our surfaces too: the
    // one we set (none, where it is hidden) is set again.
    outputCovers_.Uncover();
    outputCovers_.Cover(Owner()->Window());
    SDL_SetCursor(nullptr);
    return true;
  }
  if (event.type == SDL_WINDOWEVENT && outputCovers_.Covers(event.window.windowID)) {
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      outputCovers_.Refresh(event.window.windowID);
    }
    return true;
  }
  if (MouseEvent(event)) return true;
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_MOVED ||
                                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    RebasePointer();
    return false;
  }
  SDL_Point cover{0, 0};
  if (event.type == SDL_WINDOWEVENT && covers_.Origin(event.window.windowID, cover)) {
    if (holding_ && event.window.event == SDL_WINDOWEVENT_HIDDEN) {
      // Unmapped or destroyed by another program: that monitor would show
      // the desktop. The covers are made anew.
      covers_.Uncover();
      Refit();
    }
    return true;  // black by the server's own hand; their focus comes and goes with ours
  }
  if (event.type == SDL_WINDOWEVENT && holding_ && event.window.event == SDL_WINDOWEVENT_HIDDEN &&
      Owner() != nullptr && event.window.windowID == SDL_GetWindowID(Owner()->Window())) {
    // Unmapped (or destroyed) by the window manager or another program while
    // it covered the screen: nothing of it shows and nothing reaches it any
    // more. A saver must never run unseen; it ends as if woken, and the
    // desktop's mode comes back on the way out.
    Application.Terminate();
    return true;
  }
  if (event.type == SDL_WINDOWEVENT && holding_ &&
      (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
       event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
    KeepInput(event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
    return false;
  }
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED && taken_ &&
      !presenter_) {
    putAll_ = true;  // the bars too
    if (!surface_->InUse() && ReadyToPut()) PutOnScreen();
    return true;
  }
  return false;
}

// SDL lets go of the keyboard and the pointer at every focus change of its
// windows: they are taken again at once. A window that took the focus while we
// cover the screen (a dialog popping up, a focus request) would get whatever
// the user types next without being seen: the focus comes back to us, and our
// window goes back on top.
void TDXDraw::KeepInput(bool focusLost) {
  SDL_Window* window = Owner()->Window();
  if (focusLost && window != nullptr) {
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }
  HoldInput();
}

// A window that moves (to the screen's origin for the mode switch) or a mode
// that changes shifts the pointer's window coordinates without the user doing
// anything; the next real move must be measured from where the pointer now is.
void TDXDraw::RebasePointer() {
  SDL_Window* window = Owner() != nullptr ? Owner()->Window() : nullptr;
  if (window == nullptr || !OnMouseRebase) return;
  int x = 0;
  int y = 0;
  PointerInWindow(window, x, y);
  ReportRebase(x, y);
  if (!presenter_) {
    // The next move over our window counts from here; one over a cover
    // (somewhere else) is taken as where the pointer is first.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const bool over = x >= 0 && y >= 0 && x < width && y < height;
    pointerWindow_ = over ? SDL_GetWindowID(window) : 0;
  }
}

// Positions in the window, passed on in the display area's coordinates;
// they come from the window system as 16-bit values.
void TDXDraw::ReportRebase(int x, int y) {
  lastPointer_ = {x, y};
  if (OnMouseRebase) {
    OnMouseRebase(this, static_cast<Sint16>(x - Bounds.x), static_cast<Sint16>(y - Bounds.y));
  }
}

// A move is as long as the shorter of two measures: from the last place we
// passed on, and SDL's own from the last place it saw. Ours may start from
// an X server's stale answer (Xwayland's before the compositor first gives
// our surface the pointer, at the first move over it, when the pointer
// jumps); SDL's from coordinates a window's move made old. Neither is ever
// shorter than the user's move.
void TDXDraw::ReportMove(const SDL_MouseMotionEvent& motion, int x, int y) {
  const int ours = std::abs(x - lastPointer_.x) + std::abs(y - lastPointer_.y);
  if (std::abs(motion.xrel) + std::abs(motion.yrel) < ours) {
    ReportRebase(x - motion.xrel, y - motion.yrel);
  }
  lastPointer_ = {x, y};
  if (OnMouseMove) {
    OnMouseMove(this, TShiftState::None, static_cast<Sint16>(x - Bounds.x),
                static_cast<Sint16>(y - Bounds.y));
  }
}

bool TDXDraw::MouseEvent(const SDL_Event& event) {
  const auto inside = [this](int x, int y) {
    return x >= Bounds.x && y >= Bounds.y && x < Bounds.x + Bounds.w && y < Bounds.y + Bounds.h;
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (inside(event.button.x, event.button.y)) captured_ = true;
      return true;
    case SDL_MOUSEBUTTONUP:
      if ((SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(event.button.button)) == 0) {
        captured_ = false;
      }
      return true;
    case SDL_MOUSEMOTION: {
      // A move read together with a change of the monitors may be the jump
      // that change made: it is where the pointer now is.
      if (FollowMonitorChange()) return true;
      int x = event.motion.x;
      int y = event.motion.y;
      // Over another monitor's cover: into our window's coordinates. A move
      // SDL reported for a cover since made anew is in coordinates nobody
      // knows any more. (A compositor's surfaces each keep their own.)
      SDL_Point cover{0, 0};
      const bool overCover = !presenter_ && covers_.Origin(event.motion.windowID, cover);
      SDL_Window* window = Owner() != nullptr ? Owner()->Window() : nullptr;
      const Uint32 ours = window != nullptr ? SDL_GetWindowID(window) : 0;
      if (!presenter_ && !overCover && event.motion.windowID != ours) return true;
      if (overCover) {
        int windowX = 0;
        int windowY = 0;
        SDL_GetWindowPosition(window, &windowX, &windowY);
        x += cover.x - windowX;
        y += cover.y - windowY;
      }
      // The first move over another of our windows is where the pointer now
      // is, and the moves from there count: SDL makes one up whenever the
      // pointer crosses into a window, also when a grab taken again or a
      // cover made anew puts it there, at a place clamped to that window.
      // One with no distance from the last is made up too: SDL had lost
      // track (a grab, a change of the screen, a crossing).
      if (event.motion.windowID != pointerWindow_ ||
          (event.motion.xrel == 0 && event.motion.yrel == 0)) {
        pointerWindow_ = event.motion.windowID;
        ReportRebase(x, y);
        return true;
      }
      // While we hold the pointer, or the compositor gives our full-screen
      // surface every move, the whole screen is ours: every move counts.
      if (inside(x, y) || captured_ || holding_ || presenter_) ReportMove(event.motion, x, y);
      return true;
    }
    default:
      return false;
  }
}
