#include "platform/base/Keyboard.h"

namespace {
bool IsAltCombination(Uint16 modifiers) {
  // KMOD_MODE is AltGr on layouts that map it as a level-3 shift.
  return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
}

char32_t FirstCodePoint(const char* utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  if (s[0] < 0x80) return s[0];
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : 1;
  char32_t c = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (s[i] & 0x3F);
  }
  return c;
}

char32_t FoldCase(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// UTF-8, as SDL_TEXTINPUT carries it; `out` holds at least five bytes.
void Utf8Of(char32_t c, char* out) {
  auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
  if (c < 0x80) {
    out[0] = byte(c);
    out[1] = '\0';
  } else if (c < 0x800) {
    out[0] = byte(0xc0 | (c >> 6));
    out[1] = byte(0x80 | (c & 0x3f));
    out[2] = '\0';
  } else if (c < 0x10000) {
    out[0] = byte(0xe0 | (c >> 12));
    out[1] = byte(0x80 | ((c >> 6) & 0x3f));
    out[2] = byte(0x80 | (c & 0x3f));
    out[3] = '\0';
  } else {
    out[0] = byte(0xf0 | (c >> 18));
    out[1] = byte(0x80 | ((c >> 12) & 0x3f));
    out[2] = byte(0x80 | ((c >> 6) & 0x3f));
    out[3] = byte(0x80 | (c & 0x3f));
    out[4] = '\0';
  }
}
}  // namespace

// The letters of the alphabets keyboard layouts type: Latin with its accented
// and extended letters, Greek, Cyrillic, Armenian, Hebrew, Arabic, Thai,
// Georgian and kana. A layout's letter keys type these; its digits, signs and
// punctuation, and the keys that type nothing, are outside them.
bool IsLetter(char32_t c) {
  struct TRange {
    char32_t first;
    char32_t last;
  };
  static constexpr TRange kLetters[] = {
      {U'A', U'Z'},     {U'a', U'z'},     {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02AF},
      {0x0370, 0x0373}, {0x0376, 0x037D}, {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x03FF},
      {0x0400, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0561, 0x0587}, {0x05D0, 0x05EA},
      {0x0620, 0x064A}, {0x066E, 0x06D3}, {0x0E01, 0x0E30}, {0x0E40, 0x0E46}, {0x10A0, 0x10FA},
      {0x10FC, 0x10FF}, {0x1E00, 0x1FBC}, {0x3041, 0x3096}, {0x30A1, 0x30FA},
  };
  for (const TRange& range : kLetters) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

char32_t CharacterFromKeyDown(SDL_Keycode key, Uint16 modifiers) {
  if (IsAltCombination(modifiers)) return 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    default:
      break;
  }
  // Ctrl with a letter key, whatever the layout's alphabet: the key names the
  // letter it types unshifted. Latin letters make their control codes, as
  // everywhere; a letter of another alphabet has none and stands for itself.
  if ((modifiers & KMOD_CTRL) != 0 && key >= 0 && IsLetter(static_cast<char32_t>(key))) {
    return key >= SDLK_a && key <= SDLK_z ? static_cast<char32_t>(key - SDLK_a + 1)
                                          : static_cast<char32_t>(key);
  }
  return 0;
}

char32_t CharacterFromText(const char* utf8, Uint16 modifiers, SDL_Keycode key) {
  if (utf8 == nullptr || utf8[0] == '\0') return 0;
  const char32_t c = FirstCodePoint(utf8);
  if (IsAltCombination(modifiers)) {
    // Right Alt is AltGr on many layouts: a character other than the key's own
    // is the layout's doing and counts. The key's own letter is plain Alt+key.
    const bool layoutCharacter = (modifiers & KMOD_LALT) == 0 && (modifiers & KMOD_SHIFT) == 0 &&
                                 FoldCase(c) != FoldCase(static_cast<char32_t>(key));
    if (!layoutCharacter) return 0;
  }
  // Ctrl+letter is a character already, from its key-down, where SDL names
  // the key by its letter. SDL names the top row's keys by their digits
  // whatever the layout types there (the Czech letters): their letter comes
  // as text.
  if ((modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0) {
    return IsLetter(c) && (key < 0 || !IsLetter(static_cast<char32_t>(key))) ? c : 0;
  }
  return c;
}

char32_t TKeyTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      lastKey_ = event.key.keysym.sym;
      lastModifiers_ = event.key.keysym.mod;
      return CharacterFromKeyDown(event.key.keysym.sym, event.key.keysym.mod);
    case SDL_TEXTINPUT:
      // The modifiers as they were when the key went down: by the time its text is
      // read the modifier may be up again.
      return CharacterFromText(event.text.text, lastModifiers_, lastKey_);
    default:
      return 0;
  }
}

void PushKeyPress(SDL_Window* window, SDL_Keycode key, Uint16 modifiers, char32_t typed) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.timestamp = SDL_GetTicks();
  event.key.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
  if (typed == 0) return;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.timestamp = event.key.timestamp;
  text.text.windowID = event.key.windowID;
  Utf8Of(typed, text.text.text);
  SDL_PushEvent(&text);
}
