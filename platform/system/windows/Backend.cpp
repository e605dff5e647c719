// The back end on Windows: SDL's own driver, a GDI framebuffer.
#include "platform/display/Backend.h"

#include <SDL.h>

#include <utility>

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/display/windows/ScreenHold.h"

// No Wayland here; a preview host's window is a Windows one.
const TBackend& Backend() {
  static const TBackend chosen =
      ChooseBackend(SDL_getenv("SDL_VIDEODRIVER"), nullptr, false, "windows");
  return chosen;
}

unsigned SaverWindowFlags() { return 0; }

std::unique_ptr<TPresenter> MakePresenter(SDL_Window* window, const TPresentation& how) {
  return MakeFramebufferPresenter(window, how);
}

std::unique_ptr<TScreenHold> HoldScreen(SDL_Window* window, bool hosted, const TScreenMode& wanted,
                                        std::function<void()> rebase) {
  if (hosted) return std::make_unique<TScreenHold>();
  return HoldWindowsScreen(window, wanted, std::move(rebase));
}
