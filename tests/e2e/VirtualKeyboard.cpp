// virtual-keyboard: a keyboard on a wlroots compositor (sway) with a real
// layout, for the Wayland tests. Unlike wtype, which makes up a keymap of its
// own for each run, this one speaks evdev key codes in the layout a user sets
// (xkeyboard-config's "evdev" rules), so a client reads each key as it would
// from a physical keyboard: the key labelled C is KEY_C whatever it types.
//
//   virtual-keyboard LAYOUT [VARIANT]   prints "ready" once the compositor
//                                       knows the keyboard, then reads one
//                                       command a line:
//     down CODE | up CODE               presses or releases an evdev key
//     group N                           locks layout N (0: the first)
//   and prints "ok" once the compositor has taken each.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

wl_seat* Seat = nullptr;
zwp_virtual_keyboard_manager_v1* Manager = nullptr;

// What evdev key codes are to XKB: the same numbers, moved up by 8.
constexpr std::uint32_t XkbOffset = 8;
constexpr std::uint32_t KeymapFormatXkbV1 = 1;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && Seat == nullptr) {
    Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    Manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap text in a sealed memory file, as a compositor hands one to its clients.
int KeymapFile(const char* text, std::uint32_t size) {
  int fd = memfd_create("virtual-keyboard-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::uint32_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, text + written, size - written);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::uint32_t>(n);
  }
  return fd;
}

// The modifiers and layout the keyboard's own state holds, sent as a real
// keyboard's driver would after each key.
void SendState(zwp_virtual_keyboard_v1* keyboard, xkb_state* state) {
  zwp_virtual_keyboard_v1_modifiers(keyboard,
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                    xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                    xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: virtual-keyboard LAYOUT [VARIANT]\n", stderr);
    return 2;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_rule_names names{"evdev", "pc105", argv[1], argc == 3 ? argv[2] : "", nullptr};
  xkb_keymap* keymap =
      context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (keymap == nullptr) {
    std::fprintf(stderr, "virtual-keyboard: no keymap for layout %s\n", argv[1]);
    return 1;
  }
  xkb_state* state = xkb_state_new(keymap);
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const auto size = static_cast<std::uint32_t>(std::strlen(text) + 1);
  const int fd = KeymapFile(text, size);
  std::free(text);
  if (fd < 0) {
    std::perror("virtual-keyboard: keymap file");
    return 1;
  }

  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("virtual-keyboard: no Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  const wl_registry_listener listener{Global, GlobalRemove};
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (Manager == nullptr || Seat == nullptr) {
    std::fputs("virtual-keyboard: the compositor has no virtual keyboards\n", stderr);
    return 1;
  }
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(Manager, Seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, KeymapFormatXkbV1, fd, size);
  if (wl_display_roundtrip(display) < 0) return 1;
  std::puts("ready");
  std::fflush(stdout);

  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "down %u", &value) == 1 || std::sscanf(line, "up %u", &value) == 1) {
      const bool down = line[0] == 'd';
      xkb_state_update_key(state, value + XkbOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
      zwp_virtual_keyboard_v1_key(
          keyboard, Milliseconds(), value,
          down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
      SendState(keyboard, state);
    } else if (std::sscanf(line, "group %u", &value) == 1) {
      xkb_state_update_mask(state, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED), 0, 0, value);
      SendState(keyboard, state);
    } else {
      std::fprintf(stderr, "virtual-keyboard: unknown command: %s", line);
      return 2;
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    std::puts("ok");
    std::fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return 0;
}
