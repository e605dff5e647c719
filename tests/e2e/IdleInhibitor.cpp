// A visible window that keeps a Wayland desktop awake, as a video player does:
// a 200 x 200 grey toplevel with a zwp_idle_inhibitor_v1 on its surface.
//
//   idle-inhibitor      prints "ready" once the window is shown and inhibits;
//                       ends, letting the desktop idle again, when stdin closes.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kSide = 200;

// Filled in by Global during the first roundtrip; main goes on only when all four are set.
wl_compositor* Compositor = nullptr;
wl_shm* Shm = nullptr;
xdg_wm_base* WmBase = nullptr;
zwp_idle_inhibit_manager_v1* Inhibitors = nullptr;
// Set by the first configure event; main attaches no buffer before that.
bool Configured = false;

// Called once for each global the compositor announces. The four interfaces needed are matched by
// name and bound at version 1; others are ignored.
void Global(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    Compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
    Inhibitors = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}
// Does nothing, but the slot must be filled: libwayland aborts when an event arrives for a null
// handler.
void GlobalGone(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
const wl_registry_listener kRegistry{Global, GlobalGone};

// The pong must carry the ping's own serial; a client that does not answer may be treated as hung.
void Ping(void* /*data*/, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBase{Ping};

// The acknowledgement has to go out before the commit that brings the first buffer, which is why
// main waits for Configured.
void SurfaceConfigure(void* /*data*/, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  Configured = true;
}
const xdg_surface_listener kSurface{SurfaceConfigure};

// The suggested size is ignored; the window stays kSide on each side.
void ToplevelConfigure(void* /*data*/, xdg_toplevel* /*toplevel*/, std::int32_t /*w*/,
                       std::int32_t /*h*/, wl_array* /*states*/) {}
// A close request is ignored too: the end of stdin is what ends the program normally.
void ToplevelClose(void* /*data*/, xdg_toplevel* /*toplevel*/) {}
// Sent from versions 4 and 5 on; we bind version 1.
void ToplevelBounds(void* /*data*/, xdg_toplevel* /*toplevel*/, std::int32_t /*w*/,
                    std::int32_t /*h*/) {}
void ToplevelCapabilities(void* /*data*/, xdg_toplevel* /*toplevel*/, wl_array* /*caps*/) {}
const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                      ToplevelCapabilities};

// Shares a memory file with the compositor as the window's picture: 800 bytes a row, 160000 in
// all. Returns null when the memory cannot be made, sized or mapped.
wl_buffer* GreyBuffer() {
  const int stride = kSide * 4;
  const int size = stride * kSide;
  const int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  // The same byte in red, green and blue gives mid grey; XRGB8888 ignores the fourth byte.
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kSide, kSide, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
  // pool request was made, so both can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("idle-inhibitor: no Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  // Returns once the compositor has answered, by which time Global has seen every global announced
  // at the start.
  wl_display_roundtrip(display);
  if (Compositor == nullptr || Shm == nullptr || WmBase == nullptr || Inhibitors == nullptr) {
    std::fputs("idle-inhibitor: the compositor lacks xdg-shell or idle-inhibit\n", stderr);
    return 1;
  }
  xdg_wm_base_add_listener(WmBase, &kWmBase, nullptr);
  wl_surface* surface = wl_compositor_create_surface(Compositor);
  xdg_surface* shell = xdg_wm_base_get_xdg_surface(WmBase, surface);
  xdg_surface_add_listener(shell, &kSurface, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell);
  xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
  xdg_toplevel_set_title(toplevel, "idle-inhibitor");
  // This first commit carries no buffer on purpose: xdg-shell answers it with the configure event,
  // and attaching a buffer earlier is a protocol error.
  wl_surface_commit(surface);
  while (!Configured && wl_display_dispatch(display) >= 0) {
  }
  wl_buffer* buffer = GreyBuffer();
  if (buffer == nullptr) {
    std::fputs("idle-inhibitor: no buffer\n", stderr);
    return 1;
  }
  // The returned object is not kept, since the inhibitor lasts until the connection ends with the
  // process.
  zwp_idle_inhibit_manager_v1_create_inhibitor(Inhibitors, surface);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, kSide, kSide);
  wl_surface_commit(surface);
  // Waits until the compositor has handled the commit, so "ready" is not printed ahead of it.
  wl_display_roundtrip(display);
  std::puts("ready");
  std::fflush(stdout);
  // Answering the compositor's pings until stdin closes.
  for (;;) {
    // Requests, pongs among them, only queue up in the client, so they are sent before poll can
    // block.
    wl_display_flush(display);
    pollfd ready[2] = {{wl_display_get_fd(display), POLLIN, 0}, {0, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) return 1;
    // Any event counts, not just POLLIN, because a closed pipe may report only a hang-up.
    if (ready[1].revents != 0) {
      char byte = 0;
      // Bytes that do arrive are dropped one at a time; end of file or an error ends the program,
      // and its connection with it.
      if (read(0, &byte, 1) <= 0) return 0;
    }
    // Dispatching runs the handlers above, Ping included; a negative result means the connection
    // has failed.
    if (ready[0].revents != 0 && wl_display_dispatch(display) < 0) return 1;
  }
}
