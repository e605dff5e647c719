/*
 * Turns Ctrl with a letter key into an SDL key press, using the compositor's own keymap.
 * Capabilities takes a keyboard when the seat has one, Keymap compiles the layout into state_,
 * Modifiers keeps that state current and Key looks the pressed key up in it. state_ is null until
 * a keymap has compiled, and key and modifier events are ignored until then.
 */
#include "platform/display/wayland/LayoutKeys.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/base/Keyboard.h"
#include "platform/display/wayland/Connection.h"

namespace {

// Evdev key codes are XKB's less 8.
constexpr std::uint32_t kXkbOffset = 8;

// libwayland aborts on an event whose handler is null, so the events not used here still need a
// function.
void Enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void Leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
void SeatName(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener{TLayoutKeys::Capabilities, SeatName};
constexpr wl_keyboard_listener kKeyboardListener{
    TLayoutKeys::Keymap, Enter, Leave, TLayoutKeys::Key, TLayoutKeys::Modifiers, RepeatInfo};

}  // namespace

TLayoutKeys::TLayoutKeys(SDL_Window* window)
    : window_(window),
      connection_(TWaylandConnection::Of(window)),
      context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  // Without a seat or a keymap compiler SDL's own events are all there is.
  if (connection_->Seat() != nullptr && context_ != nullptr) {
    wl_seat_add_listener(connection_->Seat(), &kSeatListener, this);
  }
}

TLayoutKeys::~TLayoutKeys() {
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  DropKeymap();
  if (context_ != nullptr) xkb_context_unref(context_);
}

// Leaves both null, so it can be called again and Key sees that there is no layout.
void TLayoutKeys::DropKeymap() {
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
}

// Comes again whenever the set changes: a keyboard unplugged clears the bit, one plugged in later
// is taken anew.
void TLayoutKeys::Capabilities(void* self, wl_seat* seat, std::uint32_t capabilities) {
  auto* keys = static_cast<TLayoutKeys*>(self);
  const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (hasKeyboard && keys->keyboard_ == nullptr) {
    keys->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keys->keyboard_, &kKeyboardListener, keys);
  } else if (!hasKeyboard && keys->keyboard_ != nullptr) {
    wl_keyboard_destroy(keys->keyboard_);
    keys->keyboard_ = nullptr;
    keys->DropKeymap();
  }
}

void TLayoutKeys::Keymap(void* self, wl_keyboard*, std::uint32_t format, int fd,
                         std::uint32_t size) {
  auto* keys = static_cast<TLayoutKeys*>(self);
  keys->DropKeymap();
  // An empty text would make size - 1 wrap around.
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      // The text ends in a NUL within `size`; its length is the compiler's to find.
      keys->keymap_ =
          xkb_keymap_new_from_buffer(keys->context_, static_cast<const char*>(text), size - 1,
                                     XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
    }
    if (keys->keymap_ != nullptr) keys->state_ = xkb_state_new(keys->keymap_);
  }
  // The descriptor is ours in every case, even for a format not read; left open, each new keymap
  // would leak one.
  close(fd);
}

void TLayoutKeys::Modifiers(void* self, wl_keyboard*, std::uint32_t /*serial*/,
                            std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                            std::uint32_t group) {
  auto* keys = static_cast<TLayoutKeys*>(self);
  if (keys->state_ != nullptr) {
    // The masks replace the old state whole, so Key need not feed presses and releases into it.
    // The group picks the active layout.
    xkb_state_update_mask(keys->state_, depressed, latched, locked, 0, 0, group);
  }
}

void TLayoutKeys::Key(void* self, wl_keyboard*, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                      std::uint32_t key, std::uint32_t state) {
  auto* keys = static_cast<TLayoutKeys*>(self);
  if (keys->state_ == nullptr || state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  auto active = [keys](const char* modifier) {
    // The result is -1 for a modifier the keymap lacks, hence the comparison with 0.
    return xkb_state_mod_name_is_active(keys->state_, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  if (!active(XKB_MOD_NAME_CTRL) || active(XKB_MOD_NAME_ALT)) return;
  // The keysym stays the letter under Ctrl, where the UTF-8 lookup would give a control character.
  // On a Czech layout the key 2 is evdev 3, so XKB 11, and gives U+011B.
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(keys->state_, key + kXkbOffset);
  const char32_t letter = xkb_keysym_to_utf32(symbol);
  if (IsLetter(letter)) {
    PushKeyPress(keys->window_, static_cast<SDL_Keycode>(letter), KMOD_CTRL, 0);
  }
}
