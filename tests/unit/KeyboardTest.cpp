// Which key strokes make a character, from SDL's key and text events.
#include <gtest/gtest.h>

#include "platform/base/Keyboard.h"

namespace {

// Feeds made-up SDL events to TKeyTranslator and checks which key strokes yield a character and
// which one. A stroke may arrive as a key-down event, a text event or both, but at most one of
// them may produce the character. The last test takes the longer way: PushKeyPress puts a stroke
// into SDL's queue, and the events are read back and translated from there.
struct KeyCase {
  const char* what;
  SDL_Keycode key;
  Uint16 modifiers;
  const char* text;  // the text event SDL sends for it, or nullptr for none
  bool character;
};

TEST(KeyboardTest, CharactersComeFromTheKeysALayoutTurnsIntoOne) {
  // Modifiers decide along with the text. With Ctrl a letter counts but a digit does not, so "1"
  // gives nothing, while the Czech letter on the key named 2 does. With right Alt the text counts
  // when it differs from the key, as "@" on Q does, but not when it is the plain "x".
  const KeyCase cases[] = {
      {"letter", SDLK_a, KMOD_NONE, "a", true},
      {"capital", SDLK_a, KMOD_LSHIFT, "A", true},
      {"digit", SDLK_5, KMOD_NONE, "5", true},
      {"punctuation", SDLK_COMMA, KMOD_NONE, ",", true},
      {"space", SDLK_SPACE, KMOD_NONE, " ", true},
      {"keypad digit", SDLK_KP_7, KMOD_NUM, "7", true},
      {"Enter", SDLK_RETURN, KMOD_NONE, nullptr, true},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, nullptr, true},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, true},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, true},
      {"Ctrl+C", SDLK_c, KMOD_LCTRL, nullptr, true},
      {"Ctrl+Shift+Z", SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, nullptr, true},
      {"AltGr+Q on a German layout", SDLK_q, KMOD_RALT, "@", true},
      {"AltGr as level-3 shift", SDLK_e, KMOD_MODE, "\xE2\x82\xAC", true},
      {"Tab", SDLK_TAB, KMOD_NONE, nullptr, false},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, nullptr, false},
      {"cursor key", SDLK_LEFT, KMOD_NONE, nullptr, false},
      {"function key", SDLK_F5, KMOD_NONE, nullptr, false},
      {"Insert", SDLK_INSERT, KMOD_NONE, nullptr, false},
      {"Delete", SDLK_DELETE, KMOD_NONE, nullptr, false},
      {"Home", SDLK_HOME, KMOD_NONE, nullptr, false},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, nullptr, false},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, nullptr, false},
      {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, nullptr, false},
      {"Alt alone", SDLK_LALT, KMOD_LALT, nullptr, false},
      {"Alt+X", SDLK_x, KMOD_LALT, "x", false},
      {"right Alt+X on a layout without AltGr", SDLK_x, KMOD_RALT, "x", false},
      {"Alt+Shift+1", SDLK_1, KMOD_LALT | KMOD_LSHIFT, "!", false},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, nullptr, false},
      {"Ctrl+1", SDLK_1, KMOD_LCTRL, "1", false},
      // Layouts whose letters are not Latin: SDL names the key by the letter
      // it types there, and with Ctrl held sends no text for it.
      {"Russian es", 0x0441, KMOD_NONE, "\xD1\x81", true},
      {"Ctrl+Russian es", 0x0441, KMOD_LCTRL, "\xD1\x81", true},
      {"Ctrl+Greek alpha", 0x03B1, KMOD_RCTRL, nullptr, true},
      {"Ctrl+Czech e-caron", 0x011B, KMOD_LCTRL, nullptr, true},
      {"Ctrl+Czech e-caron on the key SDL names 2", SDLK_2, KMOD_LCTRL, "\xC4\x9B", true},
      {"Ctrl+German u-umlaut", 0x00FC, KMOD_LCTRL, nullptr, true},
      {"Ctrl+Hebrew shin", 0x05E9, KMOD_LCTRL, nullptr, true},
      {"Alt+Russian es", 0x0441, KMOD_LALT, "\xD1\x81", false},
      {"Ctrl+Alt+Russian es", 0x0441, KMOD_LCTRL | KMOD_LALT, nullptr, false},
      {"Ctrl+the French layout's superscript two", 0x00B2, KMOD_LCTRL, nullptr, false},
      {"Ctrl+the Greek layout's tonos", 0x0384, KMOD_LCTRL, nullptr, false},
  };
  for (const KeyCase& c : cases) {
    // A text event carries no modifiers, so the translator has to see the key-down first. A new
    // one for each row keeps the modifiers of one stroke from affecting the next.
    TKeyTranslator keys;
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = c.key;
    down.key.keysym.mod = c.modifiers;
    char32_t made = keys.Translate(down);
    if (c.text != nullptr) {
      SDL_Event text{};
      text.type = SDL_TEXTINPUT;
      // The event holds its text in a fixed array, so the copy is bounded by that array's size.
      SDL_strlcpy(text.text.text, c.text, sizeof text.text.text);
      const char32_t fromText = keys.Translate(text);
      EXPECT_FALSE(made != 0 && fromText != 0) << c.what << ": one stroke, one character";
      if (made == 0) made = fromText;
    }
    EXPECT_EQ(made != 0, c.character) << c.what;
  }
}

TEST(KeyboardTest, EnterEscapeBackspaceAndCtrlLettersHaveTheirControlCodes) {
  EXPECT_EQ(CharacterFromKeyDown(SDLK_RETURN, KMOD_NONE), U'\r');
  EXPECT_EQ(CharacterFromKeyDown(SDLK_ESCAPE, KMOD_NONE), U'\x1b');
  EXPECT_EQ(CharacterFromKeyDown(SDLK_BACKSPACE, KMOD_NONE), U'\b');
  // Ctrl with a letter gives its place in the alphabet, so C becomes 3.
  EXPECT_EQ(CharacterFromKeyDown(SDLK_c, KMOD_LCTRL), U'\x03');
  // The two UTF-8 bytes decode to a single character: 0x03 shifted left by six, plus 0x29, is
  // 0xE9.
  EXPECT_EQ(CharacterFromText("\xC3\xA9", KMOD_NONE, SDLK_e), U'\u00E9');
}

// As the holds pass on a key they read outside SDL: through SDL's queue, to
// the same character a key SDL read itself would make, in UTF-8 beyond ASCII.
TEST(KeyboardTest, AKeyPressPassedOnMakesTheCharacterSdlsOwnWould) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    char32_t typed;
    char32_t made;
  };
  // The queue is used below, so without the events subsystem the test stops here.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // A typed value of 0 stands for a key that types no text. Alt+X does type one, yet must still
  // make no character.
  for (const Case& c : {Case{"letter", SDLK_a, KMOD_NONE, U'a', U'a'},
                        Case{"beyond ASCII", SDLK_e, KMOD_NONE, U'\u00E9', U'\u00E9'},
                        Case{"Enter", SDLK_RETURN, KMOD_NONE, 0, U'\r'},
                        Case{"Ctrl+C", SDLK_c, KMOD_LCTRL, U'c', U'\x03'},
                        Case{"Alt+X", SDLK_x, KMOD_LALT, U'x', 0},
                        Case{"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, 0, 0}}) {
    // Removes whatever an earlier row or the start of SDL left in the queue, so that only this
    // stroke is read.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushKeyPress(nullptr, c.key, c.modifiers, c.typed);
    TKeyTranslator keys;
    char32_t made = 0;
    SDL_Event event;
    // The range takes in key-down, key-up and text events, in queue order, until none is left.
    // SDL_PeepEvents does not pump the system's input, so real key presses are not added during
    // the loop.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) == 1) {
      const char32_t one = keys.Translate(event);
      EXPECT_FALSE(made != 0 && one != 0) << c.what << ": one stroke, one character";
      if (one != 0) made = one;
    }
    EXPECT_EQ(made, c.made) << c.what;
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
