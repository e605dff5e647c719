/*
 * Watches the Wayland connection from a second thread for as long as the guard lives. The
 * constructor hands that thread the window's wl_display; the destructor sets `stopping_` under
 * `mutex_`, wakes the thread and joins it.
 */
#include "platform/display/wayland/StartGuard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <chrono>

#include "platform/display/wayland/Connection.h"

namespace {
constexpr std::chrono::milliseconds kLookEvery{100};
}  // namespace

TStartGuard::TStartGuard(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version before filling `info`, so it has to be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return;
  }
  thread_ = std::thread(&TStartGuard::Watch, this, info.info.wl.display);
}

TStartGuard::~TStartGuard() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}

// libwayland records a failed connection's error under its own lock, for any
// thread to read.
void TStartGuard::Watch(wl_display* display) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait gives up the mutex while it sleeps, which lets the destructor in; a stop set before
  // the wait began ends it at once.
  while (!stop_.wait_for(lock, kLookEvery, [this] { return stopping_; })) {
    if (wl_display_get_error(display) != 0) LostCompositor();
  }
}
