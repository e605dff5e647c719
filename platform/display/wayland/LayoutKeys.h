// TLayoutKeys: Ctrl with a letter key, read from the seat's keyboard in the
// user's layout, where SDL's own events lose it.
//
// SDL names the top row's keys by their digits whatever the layout types
// there, and on Wayland it drops the text of any key pressed with Ctrl: so
// Ctrl with the Czech e-caron or the French e-acute (both on the top row)
// would make no character at all. A keyboard of our own on the seat, on our
// event queue, reads the keymap the compositor sends and passes Ctrl with a
// key that types a letter on as SDL reports Ctrl+letter. The key-down SDL
// makes for the same key may count too: the first character ends the saver.
//
//   TLayoutKeys keys(window);   while the screen is held; reports come with
//                               the presenter's frames, which handle our queue
#pragma once

#include <SDL.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

class TWaylandConnection;

class TLayoutKeys {
 public:
  explicit TLayoutKeys(SDL_Window* window);
  ~TLayoutKeys();
  TLayoutKeys(const TLayoutKeys&) = delete;
  TLayoutKeys& operator=(const TLayoutKeys&) = delete;

  static void Capabilities(void* self, wl_seat* seat, std::uint32_t capabilities);
  static void Keymap(void* self, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size);
  static void Key(void* self, wl_keyboard*, std::uint32_t serial, std::uint32_t time,
                  std::uint32_t key, std::uint32_t state);
  static void Modifiers(void* self, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed,
                        std::uint32_t latched, std::uint32_t locked, std::uint32_t group);

 private:
  void DropKeymap();

  SDL_Window* window_;
  std::shared_ptr<TWaylandConnection> connection_;
  wl_keyboard* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};
