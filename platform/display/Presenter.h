// TPresenter: how a frame reaches the screen. One for each way of showing
// frames; the back end (Backend.h) makes the one its display system uses.
//
//   presenter = Backend().makePresenter(window, how);   // throws why not
//   back = presenter->AdoptBackBuffer();       // frames are drawn into this
//   presenter->Present(*back);                 // each frame: wait, then put what changed
//   presenter->PutAllNext();                   // something was drawn over the window
//   presenter->Expose(*back);                  // the window was exposed
//
// Pacing happens in Present, and in every presenter the same way round: it
// first waits for the display (a bounded wait: a display that stops answering
// slows the frames and never stalls them), then puts the frame.
// Expose never waits.
//
//   SDL's framebuffer (display/sdl/FramebufferPresenter.cpp): X11 shared memory, Windows
//     GDI. The back buffer lies in the framebuffer itself where the picture
//     shows at 1:1; elsewhere it is memory of its own, fitted in by a scaler.
//     Waits for the start of the display's next vertical blank (VBlank.h).
//   Wayland's shared-memory buffers of our own (display/wayland/Presenter.cpp), for a
//     driver that lends no framebuffer. Waits for the compositor's frame
//     callback of the frame before: it was shown.
//   None (MakeOffscreenPresenter): frames drawn and never shown, for the
//     render tool, the benchmark and the pixel tests; never waits.
#pragma once

#include <SDL.h>

#include <memory>

class TDirectDrawSurface;

// What the display component asks of a presenter.
struct TPresentation {
  SDL_Rect bounds{0, 0, 800, 600};  // the display area on the window
  int width = 800;                  // the back buffer's size
  int height = 600;
  bool hosted = false;  // a host's window, placed anew at each size
  bool paced = true;    // each frame waits for the display's next blank
};

class TPresenter {
 public:
  virtual ~TPresenter() = default;

  // The back buffer, black; in what is shown where it can be. Throws
  // EPlatformError.
  virtual std::unique_ptr<TDirectDrawSurface> AdoptBackBuffer() = 0;
  // Shows `back` as it is now. False when the back buffer lost its memory
  // with the window's and could not be given new: nothing more can be shown.
  virtual bool Present(TDirectDrawSurface& back) = 0;
  // The whole picture goes out at the next present.
  virtual void PutAllNext() {}
  // What the window showed comes back at once, without waiting; false as
  // for Present.
  virtual bool Expose(TDirectDrawSurface& /*back*/) { return true; }
};

std::unique_ptr<TPresenter> MakeOffscreenPresenter(const TPresentation& how);
