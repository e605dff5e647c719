#include "platform/display/Display.h"

#include <cstdio>
#include <string>

#include "platform/base/Errors.h"
#include "platform/display/Backend.h"

TDXDraw::TDXDraw(TComponentOwner* owner) : TComponent(owner) {
  // Positions in the window, passed on in the display area's coordinates;
  // they come from the window system as 16-bit values.
  pointer_.OnRebase = [this](int x, int y) {
    if (OnMouseRebase) {
      OnMouseRebase(this, static_cast<Sint16>(x - Bounds.x), static_cast<Sint16>(y - Bounds.y));
    }
  };
  pointer_.OnMove = [this](int x, int y) {
    if (OnMouseMove) {
      OnMouseMove(this, TShiftState::None, static_cast<Sint16>(x - Bounds.x),
                  static_cast<Sint16>(y - Bounds.y));
    }
  };
}

TDXDraw::TDXDraw(int surfaceWidth, int surfaceHeight) : TComponent(nullptr) {
  SurfaceWidth = surfaceWidth;
  SurfaceHeight = surfaceHeight;
  TPresentation how;
  how.width = surfaceWidth;
  how.height = surfaceHeight;
  presenter_ = MakeOffscreenPresenter(how);
  surface_ = presenter_->AdoptBackBuffer();
  surface_->SetRecording(true);
}

TDXDraw::~TDXDraw() { GiveDisplayBack(); }

void TDXDraw::FormShown() {
  if (attempted_) return;
  attempted_ = true;  // taken or failed, it is never tried again
  try {
    TakeDisplay();
  } catch (const EPlatformError& error) {
    GiveDisplayBack();
    // Where the window shows nothing of ours until a frame is presented, a
    // saver that cannot present would sit unseen, with nothing to end it.
    if (Backend().failedTakeEnds == nullptr) throw;
    throw EFatalError(std::string(Backend().failedTakeEnds) + ": " + error.what());
  } catch (...) {
    GiveDisplayBack();
    throw;
  }
}

// Made before the window shows: what the hold gives back at the end (the
// keyboard focus on X) must be seen before SDL's showing changes it.
void TDXDraw::FormShowing() {
  SDL_Window* window = Owner()->Window();
  if (window == nullptr || Owner()->Hosted() || hold_ != nullptr) return;
  hold_ = Backend().holdScreen(window, {DisplayWidth, DisplayHeight, DisplayBitCount},
                               [this] { RebasePointer(); });
}

void TDXDraw::FormWindowDestroying() { GiveDisplayBack(); }

void TDXDraw::TakeDisplay() {
  SDL_Window* window = Owner()->Window();
  if (window == nullptr) {
    std::fprintf(stderr, "zorvane: no window: %s\n", SDL_GetError());
    throw EPlatformError("Primary Surface cannot be made");
  }
  // A host's window is placed and kept by its host: nothing to hold.
  if (Owner()->Hosted()) {
    hold_ = std::make_unique<TScreenHold>();
  } else if (hold_ == nullptr) {
    FormShowing();
  }
  TPresentation how;
  how.bounds = Bounds;
  how.width = SurfaceWidth;
  how.height = SurfaceHeight;
  how.hosted = Owner()->Hosted();
  how.paced = WaitVBlank;
  // The presenter belongs to the mode: made as soon as it is set.
  hold_->Take([&] { presenter_ = Backend().makePresenter(window, how); });
  surface_ = presenter_->AdoptBackBuffer();
  surface_->SetRecording(true);  // each frame draws only what changed
  taken_ = true;
  // The new back buffer is black: shown at once, as a repaint is, not held
  // back to the next vertical blank (a frame's time more before the first
  // picture).
  if (!presenter_->Expose(*surface_)) GiveDisplayBack();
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
  pointer_.Settle(Owner() != nullptr ? Owner()->Window() : nullptr, hold_.get());
  if (hold_->BeforeFrame()) presenter_->PutAllNext();
  if (surface_->InUse()) return;
  surface_->Commit();
  if (!presenter_->Present(*surface_)) GiveDisplayBack();
}

bool TDXDraw::HandleEvent(const SDL_Event& event) {
  if (hold_ && hold_->HandleEvent(event)) return true;
  SDL_Window* window = Owner() != nullptr ? Owner()->Window() : nullptr;
  pointer_.Settle(window, hold_.get());
  if (pointer_.HandleEvent(event, window, Bounds, hold_.get())) return true;
  if (event.type != SDL_WINDOWEVENT) return false;
  if (event.window.event == SDL_WINDOWEVENT_MOVED ||
      event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    RebasePointer();
    return false;
  }
  const bool hidden = event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                      event.window.event == SDL_WINDOWEVENT_MINIMIZED;
  if (hold_ && hold_->CoversScreen() && hidden && window != nullptr &&
      event.window.windowID == SDL_GetWindowID(window)) {
    // Unmapped (or destroyed) by the window manager or another program while
    // it covered the screen, or minimized (Windows: SC_MINIMIZE from another
    // program, the shell's Win+D; SDL has already given the desktop's mode
    // back then): nothing of it shows and nothing reaches it any more. A saver
    // must never run unseen, and one that fought the shell to stay would
    // surprise more than one that ends as if woken; the rest of the screen
    // is given back on the way out.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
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
// anything.
void TDXDraw::RebasePointer() {
  if (OnMouseRebase) pointer_.Rebase(Owner() != nullptr ? Owner()->Window() : nullptr, hold_.get());
}
