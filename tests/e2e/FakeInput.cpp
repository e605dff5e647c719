// fake-input: input on KDE's compositor (kwin) through org_kde_kwin_fake_input,
// which kwin offers to any client when run with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
// kwin has no virtual-keyboard protocol, so wtype cannot type there.
//
//   fake-input          prints "ready" once authenticated, then reads one
//                       command a line and prints "ok" once kwin has taken it:
//     key CODE          presses and releases the key (a Linux key code: 30 is A)
//     move DX DY        moves the pointer by DX, DY
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* FakeInput = nullptr;

void Global(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    FakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}
void GlobalGone(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("fake-input: no Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  const wl_registry_listener listener{Global, GlobalGone};
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (FakeInput == nullptr) {
    std::fputs("fake-input: the compositor offers no org_kde_kwin_fake_input (version 4)\n",
               stderr);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(FakeInput, "zorvane tests", "input for the e2e tests");
  wl_display_roundtrip(display);
  std::puts("ready");
  std::fflush(stdout);
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    unsigned code = 0;
    int dx = 0;
    int dy = 0;
    if (std::sscanf(line, "key %u", &code) == 1) {
      org_kde_kwin_fake_input_keyboard_key(FakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
      org_kde_kwin_fake_input_keyboard_key(FakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (std::sscanf(line, "move %d %d", &dx, &dy) == 2) {
      org_kde_kwin_fake_input_pointer_motion(FakeInput, wl_fixed_from_int(dx),
                                             wl_fixed_from_int(dy));
    } else {
      std::fprintf(stderr, "fake-input: unknown command: %s", line);
      return 2;
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    std::puts("ok");
    std::fflush(stdout);
  }
  return 0;
}
