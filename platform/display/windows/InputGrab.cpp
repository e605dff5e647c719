#include "platform/display/windows/InputGrab.h"

#include "platform/base/Keyboard.h"

namespace {

// The grab whose keyboard hook is in place: a low-level hook is given no
// data of its own. One at a time, held and ended on the main thread, set
// before the hook's thread starts and cleared after it has ended.
TInputGrab* Hooked = nullptr;

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && Hooked != nullptr &&
      Hooked->TakeKey(wParam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam))) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI RunKeyboardHook(LPVOID grab) {
  static_cast<TInputGrab*>(grab)->RunHook();
  return 0;
}

}  // namespace

void TInputGrab::Hold(SDL_Window* window) {
  window_ = window;
  Hooked = this;
  hookReady_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (hookReady_ == nullptr) return;
  hookThread_ = CreateThread(nullptr, 0, RunKeyboardHook, this, 0, &hookThreadId_);
  if (hookThread_ != nullptr) WaitForSingleObject(hookReady_, INFINITE);
  held_ = true;
}

void TInputGrab::End() {
  held_ = false;
  if (hookThread_ != nullptr) {
    PostThreadMessageW(hookThreadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(hookThread_, INFINITE);
    CloseHandle(hookThread_);
    hookThread_ = nullptr;
  }
  if (hookReady_ != nullptr) CloseHandle(hookReady_);
  hookReady_ = nullptr;
  if (Hooked == this) Hooked = nullptr;
}

void TInputGrab::RunHook() {
  for (DWORD code = 0; code < kKeys; ++code) {
    if (code == VK_LBUTTON || code == VK_RBUTTON || code == VK_MBUTTON || code == VK_XBUTTON1 ||
        code == VK_XBUTTON2) {
      continue;
    }
    downBefore_[code] = (GetAsyncKeyState(static_cast<int>(code)) & 0x8000) != 0;
    if (downBefore_[code]) modifiers_ |= ModifierOf(code);
  }
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue, for the end's WM_QUIT
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
  SetEvent(hookReady_);
  if (hook == nullptr) return;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  UnhookWindowsHookEx(hook);
}

// Every key while we cover the screen is ours, whoever has the foreground
// (Wine even reports it ours while another window gets the keys); an error
// box gets its own.
bool TInputGrab::TakeKey(WPARAM message, const KBDLLHOOKSTRUCT& key) {
  if (!held_ || boxShowing_) return false;
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const Uint16 modifier = ModifierOf(key.vkCode);
  if (!down && key.vkCode < kKeys && downBefore_[key.vkCode]) {
    downBefore_[key.vkCode] = false;
    modifiers_ &= ~modifier;
    return false;
  }
  if (modifier != 0) {
    modifiers_ = down ? modifiers_ | modifier : modifiers_ & ~modifier;
  } else if (down) {
    PassOnKey(key);
  }
  return true;
}

Uint16 TInputGrab::ModifierOf(DWORD key) {
  switch (key) {
    case VK_LSHIFT:
      return KMOD_LSHIFT;
    case VK_RSHIFT:
      return KMOD_RSHIFT;
    case VK_LCONTROL:
      return KMOD_LCTRL;
    case VK_RCONTROL:
      return KMOD_RCTRL;
    case VK_LMENU:
      return KMOD_LALT;
    case VK_RMENU:
      return KMOD_RALT;
    default:
      return 0;
  }
}

// As SDL would report it: the key with the modifiers held, named by what it
// types unmodified in the layout of the program in front, and the character
// it types with them (AltGr's, Left Ctrl with Right Alt, among them), if
// any. A character a program sends as Unicode (on-screen keyboards, remote
// desktops) comes in the scan code. Alt+F4 still closes the saver.
void TInputGrab::PassOnKey(const KBDLLHOOKSTRUCT& key) {
  if (key.vkCode == VK_F4 && (modifiers_ & KMOD_ALT) != 0) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return;
  }
  if (key.vkCode == VK_PACKET) {
    const char32_t sent = Printable(static_cast<char32_t>(key.scanCode & 0xFFFFu));
    PushKeyPress(window_, static_cast<SDL_Keycode>(sent), modifiers_, sent);
    return;
  }
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
  const char32_t plain = Typed(key, layout, KMOD_NONE);
  char32_t typed = modifiers_ == KMOD_NONE ? plain : Typed(key, layout, modifiers_);
  // AltGr comes as Left Ctrl with Right Alt. Wine's table reads Ctrl as a
  // control code even then (AltGr+Q's @ comes out as Ctrl+@): asked again
  // with Right Alt alone, it gives the AltGr character. (Windows itself
  // gives it the first time.)
  constexpr Uint16 kAltGr = KMOD_LCTRL | KMOD_RALT;
  if (typed == 0 && (modifiers_ & kAltGr) == kAltGr && (modifiers_ & KMOD_LALT) == 0) {
    typed = Typed(key, layout, modifiers_ & ~KMOD_LCTRL);
    if (typed == 0 || typed == plain) typed = ListedWithAltGr(key.vkCode, layout);
  }
  // Return, Escape, Backspace and the printable characters are SDL's key
  // codes as they are; letters are lower case there.
  // Those that type a control code (Return 13) are named by it; a dead key
  // (its top bit set) names nothing.
  auto sym = static_cast<SDL_Keycode>(plain);
  if (plain == 0) {
    const UINT mapped = MapVirtualKeyW(key.vkCode, MAPVK_VK_TO_CHAR);
    sym = static_cast<SDL_Keycode>((mapped & 0x80000000u) != 0 ? 0 : mapped);
  }
  if (sym >= 'A' && sym <= 'Z') sym += 'a' - 'A';
  PushKeyPress(window_, sym, modifiers_, typed);
}

// The character the layout lists on this key at its AltGr level (Ctrl+Alt),
// found by asking it where its characters lie; 0 for none. For a system
// whose ToUnicodeEx misses that level (Wine's).
char32_t TInputGrab::ListedWithAltGr(DWORD vk, HKL layout) {
  constexpr BYTE kCtrlAlt = 6;
  constexpr wchar_t kLast = 0x20AC;  // the euro sign, the last on common layouts
  for (wchar_t c = 0x21; c <= kLast; ++c) {
    const SHORT where = VkKeyScanExW(c, layout);
    if (where != -1 && LOBYTE(where) == vk && HIBYTE(where) == kCtrlAlt) return c;
  }
  return 0;
}

char32_t TInputGrab::Printable(char32_t c) { return c >= 0x20 && c != 0x7F ? c : 0; }

// The character the key types with these modifiers in that layout, or 0
// (none, a control code, a dead key waiting for the next). The layout's
// state is left as it was: a dead key's accent stays for the program in
// front.
char32_t TInputGrab::Typed(const KBDLLHOOKSTRUCT& key, HKL layout, Uint16 modifiers) {
  constexpr BYTE kDown = 0x80;
  constexpr UINT kKeepKeyboardState = 0x4;
  BYTE state[256] = {};
  const auto hold = [&state](UINT side, UINT either) { state[side] = state[either] = kDown; };
  if ((modifiers & KMOD_LSHIFT) != 0) hold(VK_LSHIFT, VK_SHIFT);
  if ((modifiers & KMOD_RSHIFT) != 0) hold(VK_RSHIFT, VK_SHIFT);
  if ((modifiers & KMOD_LCTRL) != 0) hold(VK_LCONTROL, VK_CONTROL);
  if ((modifiers & KMOD_RCTRL) != 0) hold(VK_RCONTROL, VK_CONTROL);
  if ((modifiers & KMOD_LALT) != 0) hold(VK_LMENU, VK_MENU);
  if ((modifiers & KMOD_RALT) != 0) hold(VK_RMENU, VK_MENU);
  wchar_t out[4] = {};
  const int count =
      ToUnicodeEx(key.vkCode, key.scanCode, state, out, 4, kKeepKeyboardState, layout);
  if (count < 0) {
    // A dead key, which types nothing alone. Where the system kept its
    // accent all the same (older systems and Wine ignore the flag), asking
    // once more types it and leaves the layout as it was.
    ToUnicodeEx(key.vkCode, key.scanCode, state, out, 4, kKeepKeyboardState, layout);
    return 0;
  }
  if (count < 1) return 0;
  char32_t c = out[0];
  if (count > 1 && c >= 0xD800 && c < 0xDC00 && out[1] >= 0xDC00 && out[1] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (out[1] - 0xDC00);
  }
  return Printable(c);
}
