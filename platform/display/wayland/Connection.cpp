/*
 * Runs a second event queue on the socket SDL already reads and binds the compositor's globals on
 * it. The constructor asks for the registry through a display wrapper set to that queue, and one
 * roundtrip brings the Global calls that fill in the binds. Objects made from them inherit the
 * queue, so their handlers run when Dispatch is called. A setup that fails throws; a connection
 * that breaks ends the process.
 */
#include "platform/display/wayland/Connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/Errors.h"

namespace {
constexpr wl_registry_listener kRegistryListener{TWaylandConnection::Global,
                                                 TWaylandConnection::GlobalRemove};
}  // namespace

void LostCompositor() {
  std::fputs("zorvane: lost the connection to the Wayland compositor\n", stderr);
  std::fflush(stderr);
  // Runs no destructors or atexit handlers, which could use the dead connection again.
  _exit(1);
}

std::shared_ptr<TWaylandConnection> TWaylandConnection::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    throw EPlatformError("the window is not a Wayland surface");
  }
  // Every window of ours is on SDL's one connection: the one made for the
  // first serves the others while it lives.
  static std::weak_ptr<TWaylandConnection> shared;
  std::shared_ptr<TWaylandConnection> connection = shared.lock();
  if (connection == nullptr || connection->display_ != info.info.wl.display) {
    connection = std::make_shared<TWaylandConnection>(info.info.wl.display);
    // Only a weak reference is kept: the connection goes with its last user, and the next call
    // makes a new one.
    shared = connection;
  }
  return connection;
}

TWaylandConnection::TWaylandConnection(wl_display* display) : display_(display) {
  // A constructor that throws gets no destructor call, so what was made so far is given back here.
  try {
    queue_ = wl_display_create_queue(display_);
    displayOnQueue_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (queue_ == nullptr || displayOnQueue_ == nullptr) {
      throw EPlatformError("cannot make an event queue beside SDL's");
    }
    // Must come before the registry is made: a new proxy takes the queue of the one it is made
    // from.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue_), queue_);
    registry_ = wl_display_get_registry(displayOnQueue_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0) LostCompositor();
    if (shm_ == nullptr) throw EPlatformError("the compositor offers no shared-memory buffers");
  } catch (...) {
    TearDown();
    throw;
  }
}

TWaylandConnection::~TWaylandConnection() { TearDown(); }

// Members may still be null after a failed setup. The queue goes after the proxies on it; the
// display is SDL's and stays open.
void TWaylandConnection::TearDown() {
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (displayOnQueue_ != nullptr) wl_proxy_wrapper_destroy(displayOnQueue_);
  if (queue_ != nullptr) {
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
}

void TWaylandConnection::Global(void* self, wl_registry* registry, std::uint32_t name,
                                const char* interface, std::uint32_t /*version*/) {
  auto* connection = static_cast<TWaylandConnection*>(self);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && connection->shm_ == nullptr) {
    // Bound at version 1, so events added to the interface later do not come.
    connection->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
             connection->viewporter_ == nullptr) {
    connection->viewporter_ =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat_ == nullptr) {
    connection->seat_ =
        static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

wl_surface* TWaylandConnection::OnQueue(wl_surface* surface) const {
  auto* wrapper = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
  if (wrapper == nullptr) throw EPlatformError("cannot make an event queue beside SDL's");
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  return wrapper;
}

// SDL reads the same socket: what is already queued for us is handled before
// any wait, and what arrives for SDL stays in its queue for its next pump.
void TWaylandConnection::Dispatch(int timeoutMs) {
  // Fails while our queue holds unhandled events. Once it succeeds, the read must be done or
  // cancelled, or other readers of the socket would block.
  while (wl_display_prepare_read_queue(display_, queue_) != 0) {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) LostCompositor();
  }
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    LostCompositor();
  }
  pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
  // Events for SDL wake this too, so Dispatch can return early with nothing for us: a caller
  // waiting for one event has to loop.
  if (poll(&readable, 1, timeoutMs) > 0) {
    if (wl_display_read_events(display_) < 0) LostCompositor();
  } else {
    wl_display_cancel_read(display_);
  }
  // Reading only sorts events into their queues; our handlers run here.
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0) LostCompositor();
}

void TWaylandConnection::Flush() {
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) LostCompositor();
}
