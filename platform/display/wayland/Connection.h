// TWaylandConnection: our side of SDL's connection to the compositor: an
// event queue of our own beside SDL's (what we make reports there, and SDL's
// event pump never sees or swallows it), the globals we bind (shared memory,
// the viewporter, the seat), and waiting on that queue. One for all of our surfaces,
// the saver's and the covers', shared for as long as any of them lives.
//
//   auto connection = TWaylandConnection::Of(window);   // throws why not
//   wl_surface* surface = connection->OnQueue(sdlSurface); // frame callbacks to our queue
//   connection->Dispatch(timeoutMs);                     // what came for us, or waits
//
// A connection that breaks ends the program with one line on stderr and
// status 1 (LostCompositor): SDL's own requests on it would fail next.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "viewporter-client-protocol.h"

struct SDL_Window;

[[noreturn]] void LostCompositor();

class TWaylandConnection {
 public:
  // The connection of `window`'s display; throws EPlatformError when it is no
  // Wayland surface or the compositor offers no shared memory.
  static std::shared_ptr<TWaylandConnection> Of(SDL_Window* window);
  explicit TWaylandConnection(wl_display* display);
  ~TWaylandConnection();
  TWaylandConnection(const TWaylandConnection&) = delete;
  TWaylandConnection& operator=(const TWaylandConnection&) = delete;

  wl_display* Display() const { return display_; }
  wl_shm* Shm() const { return shm_; }
  wp_viewporter* Viewporter() const { return viewporter_; }  // nullptr where none is offered
  wl_seat* Seat() const { return seat_; }                    // the first seat, or nullptr
  // A wrapper of `surface` whose new objects report to our queue; given back
  // with wl_proxy_wrapper_destroy.
  wl_surface* OnQueue(wl_surface* surface) const;
  // Handles what is queued for us, then waits up to `timeoutMs` for more.
  void Dispatch(int timeoutMs);
  void Flush();

  static void Global(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

 private:
  void TearDown();

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_display* displayOnQueue_ = nullptr;  // a wrapper: what it makes comes to our queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wl_seat* seat_ = nullptr;
};
