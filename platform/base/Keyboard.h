// Which key strokes make a character, as a desktop keyboard layout would.
//
// Characters: letters, digits, punctuation, Space, Enter, Escape, Backspace,
// Ctrl with a letter (of any alphabet: Ctrl with the key that types a Cyrillic
// or Greek letter counts as Ctrl+A does), and whatever AltGr makes. No character: Tab, Shift+Tab,
// cursor, function, Insert, Delete, Home, End and page keys, modifiers alone,
// and combinations with Alt.
//
// SDL splits this between two events: text events for printable characters
// (none for Enter, Escape, Backspace or Ctrl+letter, yet one for Alt+X), and
// key events for everything. The translator joins them to the rule above.
#pragma once

#include <SDL.h>

// True for a letter of the alphabets keyboard layouts type (Latin with its
// accented and extended letters, Greek, Cyrillic, Armenian, Hebrew, Arabic,
// Thai, Georgian, kana); false for digits, signs, punctuation and 0.
bool IsLetter(char32_t c);

// The character a key-down makes by itself (Enter 13, Escape 27, Backspace 8,
// Ctrl+A..Z 1..26, Ctrl with another alphabet's letter that letter), or 0 when
// any character it makes comes as text, or none.
char32_t CharacterFromKeyDown(SDL_Keycode key, Uint16 modifiers);

// The character a text event makes, or 0 when it is an Alt combination.
// `key` is the key whose press produced the text, as the layout names it
// without modifiers (so a layout's AltGr character differs from it).
char32_t CharacterFromText(const char* utf8, Uint16 modifiers, SDL_Keycode key);

// A key press read outside SDL's own input (from the X server while another
// program holds the keyboard, from a system keyboard hook) passed on as SDL
// reports one: a key-down with the modifiers held, then a text event for the
// character it types, if any (`typed` 0: none).
void PushKeyPress(SDL_Window* window, SDL_Keycode key, Uint16 modifiers, char32_t typed);

class TKeyTranslator {
 public:
  // The character the event makes, or 0.
  char32_t Translate(const SDL_Event& event);

 private:
  SDL_Keycode lastKey_ = SDLK_UNKNOWN;
  Uint16 lastModifiers_ = KMOD_NONE;
};
