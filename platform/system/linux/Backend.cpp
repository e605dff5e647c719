// The back ends on Linux: X11, or a Wayland compositor's own protocol.
#include "platform/display/Backend.h"

#include <SDL.h>

#include <utility>

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/display/wayland/Presenter.h"
#include "platform/display/wayland/ScreenHold.h"
#include "platform/display/x11/ScreenHold.h"
#include "platform/framework/Application.h"

const TBackend& Backend() {
  static const TBackend chosen =
      ChooseBackend(SDL_getenv("SDL_VIDEODRIVER"), SDL_getenv("WAYLAND_DISPLAY"),
                    Application.HostWindow != 0, "x11");
  return chosen;
}

// Where the compositor owns the screen (Wayland), the saver's windows ask for
// all of their output: there are no modes to switch to, and the compositor
// sets the size. Resizable, or SDL pins them at the size asked for.
unsigned SaverWindowFlags() {
  if (!Backend().framesInOwnBuffers) return 0;
  return SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | PlainSurfaceFlags();
}

std::unique_ptr<TPresenter> MakePresenter(SDL_Window* window, const TPresentation& how) {
  if (Backend().framesInOwnBuffers) return MakeWaylandPresenter(window, how);
  return MakeFramebufferPresenter(window, how);
}

std::unique_ptr<TScreenHold> HoldScreen(SDL_Window* window, bool hosted, const TScreenMode& wanted,
                                        std::function<void()> rebase) {
  if (Backend().framesInOwnBuffers) return HoldWaylandScreen(window);
  if (hosted) return std::make_unique<TScreenHold>();
  return HoldX11Screen(window, wanted, std::move(rebase));
}
