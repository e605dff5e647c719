// TDXDraw: the display component. It takes the screen in exclusive full-screen
// mode, owns the back buffer every frame is drawn into, and presents it.
//
//   not taken --first showing of the form--> taken | failed (reported, never retried)
//   taken --form window destroyed / component destroyed--> given back
//
// Taking the display: the back end (Backend.h) holds the screen for the saver
// (ScreenHold.h), then makes the presenter that shows its frames there
// (Presenter.h); giving it back drops them in the other order. Any failure
// gives back what was made and leaves the component without a back buffer;
// the program keeps running, except where nothing else would be seen.
//
// How a frame flows, on each system. The program draws into the back buffer
// (a canvas over 800 x 600 pixels), then calls Flip(), which asks the hold
// what other programs did to the screen since the last frame, then the
// presenter to show the frame:
//   X11      the hold refits the covers and the grabs where the monitors
//            changed, and raises our windows over any that came on top; the
//            back buffer lies in the window's X shared-memory framebuffer, and
//            the present waits for the vertical blank (the Present extension)
//            and puts the picture's area. In another size of window
//            (XScreenSaver's, a mode set by another client, Xwayland, a
//            host's window) the back buffer is memory of its own, scaled in
//            and put where it changed.
//   Wayland  the present waits for the compositor's frame callback, copies
//            what changed into a buffer of our own and commits it; the
//            compositor scales it to the output.
//   Windows  as X11's own window, through SDL's GDI framebuffer, paced by
//            the system's wait for the blank.
//   none     an offscreen component (no form) has a back buffer from the
//            start and shows nothing: the render tool, the benchmark and the
//            pixel tests use it.
//
// The pointer rule (PointerRule.h) passes moves on in the display area's
// coordinates, and rebases where the pointer moved without the user.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Component.h"
#include "platform/display/PointerRule.h"
#include "platform/display/Presenter.h"
#include "platform/display/ScreenHold.h"
#include "platform/draw/Surface.h"

enum class TShiftState { None };

class TDXDraw : public TComponent {
 public:
  using MouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
  // Where the pointer now is, in the display area's coordinates, after the
  // window or the screen mode moved it there: no move of the user's.
  using MouseRebaseEvent = std::function<void(TObject* sender, int x, int y)>;

  // On a form: the display is taken at the form's first showing.
  explicit TDXDraw(TComponentOwner* owner);
  // Without a form: an offscreen back buffer of the given size.
  TDXDraw(int surfaceWidth, int surfaceHeight);
  ~TDXDraw() override;

  // Settings, from the form's description.
  SDL_Rect Bounds{0, 0, 800, 600};  // on the form's client area
  int SurfaceWidth = 800;
  int SurfaceHeight = 600;
  int DisplayWidth = 800;
  int DisplayHeight = 600;
  int DisplayBitCount = 32;
  bool WaitVBlank = true;
  MouseMoveEvent OnMouseMove;
  MouseRebaseEvent OnMouseRebase;

  // The back buffer, or nullptr when the display is not taken.
  TDirectDrawSurface* Surface() const { return surface_.get(); }
  void Flip();

  void FormShowing() override;
  void FormShown() override;
  void FormWindowDestroying() override;
  bool HandleEvent(const SDL_Event& event) override;
  void BoxShowing(bool showing) override {
    if (hold_) hold_->BoxShowing(showing);
  }

 private:
  void TakeDisplay();
  void GiveDisplayBack();
  void RebasePointer();

  std::unique_ptr<TScreenHold> hold_;      // while the display is taken
  std::unique_ptr<TPresenter> presenter_;  // how the back buffer reaches the screen
  std::unique_ptr<TDirectDrawSurface> surface_;
  TPointerRule pointer_;
  bool taken_ = false;
  bool attempted_ = false;
};
