#include "platform/Display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/Pointer.h"

TDXDraw::TDXDraw(TForm* owner) : TComponent(owner) {}

TDXDraw::TDXDraw(int surfaceWidth, int surfaceHeight) : TComponent(nullptr) {
  SurfaceWidth = surfaceWidth;
  SurfaceHeight = surfaceHeight;
  TPresentation how;
  how.width = surfaceWidth;
  how.height = surfaceHeight;
  presenter_ = MakeOffscreenPresenter(how);
  surface_ = presenter_->AdoptBackBuffer();
}

TDXDraw::~TDXDraw() { GiveDisplayBack(); }

void TDXDraw::FormShown() {
  if (attempted_) return;
  attempted_ = true;  // taken or failed, it is never tried again
  try {
    TakeDisplay();
  } catch (const EPlatformError& error) {
    GiveDisplayBack();
    if (!Backend().failedTakeEnds) throw;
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
    std::fprintf(stderr, "zorvane: no window: %s\n", SDL_GetError());
    throw EPlatformError("Primary Surface cannot be made");
  }
  hold_ = HoldScreen(window, Owner()->Hosted(), {DisplayWidth, DisplayHeight, DisplayBitCount},
                     [this] { RebasePointer(); });
  hold_->Take();
  TPresentation how;
  how.bounds = Bounds;
  how.width = SurfaceWidth;
  how.height = SurfaceHeight;
  how.hosted = Owner()->Hosted();
  how.paced = WaitVBlank;
  presenter_ = MakePresenter(window, how);
  surface_ = presenter_->AdoptBackBuffer();
  taken_ = true;
  Flip();  // the new back buffer is black
  RebasePointer();
}

// The presenter goes before SDL's surface does; the screen is given back last.
void TDXDraw::GiveDisplayBack() {
  taken_ = false;
  presenter_.reset();
  surface_.reset();
  hold_.reset();
}

void TDXDraw::Flip() {
  if (!taken_) return;
  if (hold_->BeforeFrame()) presenter_->PutAllNext();
  if (surface_->InUse()) return;
  if (!presenter_->Present(*surface_)) GiveDisplayBack();
}

bool TDXDraw::HandleEvent(const SDL_Event& event) {
  if (hold_ && hold_->HandleEvent(event)) return true;
  if (MouseEvent(event)) return true;
  if (event.type != SDL_WINDOWEVENT) return false;
  if (event.window.event == SDL_WINDOWEVENT_MOVED ||
      event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    RebasePointer();
    return false;
  }
  if (hold_ && hold_->CoversScreen() && event.window.event == SDL_WINDOWEVENT_HIDDEN &&
      Owner() != nullptr && event.window.windowID == SDL_GetWindowID(Owner()->Window())) {
    // Unmapped (or destroyed) by the window manager or another program while
    // it covered the screen: nothing of it shows and nothing reaches it any
    // more. A saver must never run unseen; it ends as if woken, and the
    // desktop's mode comes back on the way out.
    Application.Terminate();
    return true;
  }
  if (event.window.event == SDL_WINDOWEVENT_EXPOSED && taken_) {
    if (!presenter_->Expose(*surface_)) GiveDisplayBack();
    return true;
  }
  return false;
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
  if (!(hold_ && hold_->SurfacesGetEveryMove())) {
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

// While we hold the screen, or the compositor gives our full-screen surfaces
// every move, the whole screen is ours: every move counts.
bool TDXDraw::EveryMoveCounts() const {
  return hold_ && (hold_->CoversScreen() || hold_->SurfacesGetEveryMove());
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
      if (hold_ && hold_->FollowMonitorChange()) return true;
      int x = event.motion.x;
      int y = event.motion.y;
      // Over another monitor's cover: into our window's coordinates. A move
      // SDL reported for a cover since made anew is in coordinates nobody
      // knows any more. (A compositor's surfaces each keep their own.)
      SDL_Point cover{0, 0};
      const bool overCover = hold_ && hold_->CoverOrigin(event.motion.windowID, cover);
      SDL_Window* window = Owner() != nullptr ? Owner()->Window() : nullptr;
      const Uint32 ours = window != nullptr ? SDL_GetWindowID(window) : 0;
      const bool surfacesGetAll = hold_ && hold_->SurfacesGetEveryMove();
      if (!surfacesGetAll && !overCover && event.motion.windowID != ours) return true;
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
      if (inside(x, y) || captured_ || EveryMoveCounts()) ReportMove(event.motion, x, y);
      return true;
    }
    default:
      return false;
  }
}
