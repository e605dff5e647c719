#include "platform/display/sdl/ModeSwitch.h"

#include <cstdio>
#include <string>

#include "platform/base/Errors.h"
#include "platform/system/ModeWatchdog.h"

void TModeSwitch::Switch() {
  const std::string modeError = "Display mode cannot be changed (" + std::to_string(wanted_.width) +
                                "x" + std::to_string(wanted_.height) + " " +
                                std::to_string(wanted_.bitCount) + "bit)";
  const int display = SDL_GetWindowDisplayIndex(window_);
  // A monitor turned to portrait lists its modes turned: 800 x 600 shows as
  // 600 x 800 there, and the picture is fitted upright into it.
  SDL_DisplayMode desktop{};
  const bool portrait = SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.h > desktop.w;
  const int width = portrait ? wanted_.height : wanted_.width;
  const int height = portrait ? wanted_.width : wanted_.height;
  SDL_DisplayMode wanted{};
  bool found = false;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n && !found; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    found = mode.w == width && mode.h == height &&
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 == wanted_.bitCount;
    if (found) wanted = mode;
  }
  if (!found) throw EPlatformError(modeError);
  // Without a window manager nothing moves the window to the monitor's
  // origin when it goes full screen, and SDL ignores moves of a full-screen
  // window: move it first, onto the monitor whose mode is switched (which
  // need not be the one at the screen's origin: a monitor SDL does not list,
  // one lit but reported disconnected, may lie there).
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(display, &bounds);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  GuardScreenMode(window_);  // from here on, the desktop's mode comes back however we end
  guarded_ = true;
  if (SDL_SetWindowDisplayMode(window_, &wanted) != 0 ||
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
    std::fprintf(stderr, "zorvane: switching the display mode: %s\n", SDL_GetError());
    throw EPlatformError(modeError);
  }
  fullScreen_ = true;
  SDL_GetWindowPosition(window_, &held_.x, &held_.y);
  held_.w = width;
  held_.h = height;
  // A window manager places a new window where it likes, and may say so only
  // after the window shows (sway puts an X window on the focused output late
  // when loaded): SDL then took the mode of the monitor the window has come
  // to, which is the one to check.
  SDL_DisplayMode current;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &current) != 0 ||
      current.w != width || current.h != height) {
    std::fprintf(stderr, "zorvane: the display did not take the mode: %s\n", SDL_GetError());
    throw EPlatformError(modeError);
  }
}

// Leaving full screen puts the desktop's own mode back.
void TModeSwitch::LeaveFullScreen() {
  if (fullScreen_) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
}

void TModeSwitch::EndGuard() {
  if (guarded_) ScreenModeRestored();
  guarded_ = false;
}
