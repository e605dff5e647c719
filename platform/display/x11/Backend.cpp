// X11: frames through the framebuffer SDL lends each window (X shared
// memory), the mode switched and guarded, the other monitors covered, the
// input held.
#include "platform/display/Backend.h"

#include <X11/Xlib.h>

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/display/x11/ScreenHold.h"
#include "platform/display/x11/SingleSaver.h"
#include "platform/display/x11/X11Window.h"

namespace {

// The server fills the window: no framebuffer of the window's size made,
// filled and sent over before the mode is even switched (a tenth of the time
// to the first frame), and an exposed part is black before our repaint
// rather than whatever lay there.
bool FillX11Background(SDL_Window* window, SDL_Color colour) {
  Display* display = nullptr;
  Window xwindow = None;
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_GetWindowPixelFormat(window));
  if (format == nullptr || !X11Of(window, display, xwindow)) {
    SDL_FreeFormat(format);
    return false;
  }
  XSetWindowBackground(display, xwindow, SDL_MapRGB(format, colour.r, colour.g, colour.b));
  SDL_FreeFormat(format);
  XClearWindow(display, xwindow);
  XFlush(display);
  return true;
}

}  // namespace

extern const TBackend kX11Backend{
    .videoDriver = "x11",
    .displayVariable = "DISPLAY",
    .lendsFramebuffer = true,
    .guardsScreenMode = true,
    .failedTakeEnds = nullptr,
    .windowFlags = [] { return Uint32{0}; },
    .fillBackground = FillX11Background,
    .claimDisplay = ClaimX11Display,
    .makePresenter = MakeFramebufferPresenter,
    .holdScreen = HoldX11Screen,
};
