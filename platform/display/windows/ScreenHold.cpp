// The screen held on Windows: our mode on our monitor, guarded by the
// watchdog, and a black window over every other monitor, their modes
// untouched: a screen saver covers every screen. A full-screen window on top
// has the keyboard and the mouse there; no grab is needed, but a window that
// takes the focus while we cover the screen would get what the user types
// next without being seen: the focus comes back to us, and our window goes
// back on top.
//
// Windows refuses the foreground to a program in the background, so a
// pop-up that takes it keeps it: while we cover the screen, every key is
// taken before any window sees it (a low-level keyboard hook) and passed on
// to the saver as SDL's own key events, so the first one ends the run and
// none reaches a hidden pop-up. Only the release of a key already down when
// the hook came (the one that started the saver, a held modifier) goes on to
// the system: kept from it, that key would stay down for every program. The
// hook has a thread of its own that does nothing but wait for its calls: the
// system gives a low-level hook LowLevelHooksTimeout to answer, skips it when
// it is late and, from Windows 7 on, may remove it without a word, while the
// main thread is held by mode switches and display changes for a second or
// more.
//
// Another program's topmost window (a pop-up, a notification shown without
// taking the foreground) would show above ours and take the moves and clicks
// over it: ours is topmost too while it covers the screen, and goes back
// above any visible window of another program's that came above it. (Looked
// at, not heard: Wine reports no other program's window shown to an event
// hook, and the look is one call while ours is on top.) The look, like the
// covers' remaking, runs on a timer of our window's, not with the frames: a
// pop-up that keeps the foreground pauses them.
//
// The modes every monitor had at the start are put back by the hold itself
// (DesktopModes.h), and the mode guard is told "restored" only once they are.
//
// The covers are made anew on every display change (a monitor switched on,
// off or moved) and on any cover another program closed or hid. A change is
// heard (WM_DISPLAYCHANGE, by our own window too) and also seen: the tending
// timer compares the monitors with those the covers were made for, since not
// every system sends the message (Wine sends none for a monitor lit from
// outside it).
//
// The covers are plain windows of our own, not SDL's. They never take the
// focus (a click on one leaves the keyboard with the saver), hide the cursor
// and pass every move over them on as an SDL motion of a window of theirs,
// measured from their last one: SDL's own windows lose track of the pointer
// at every leave notice (Wine sends one after each move over a second
// window), so each move over them would read as the first.
#include "platform/display/windows/ScreenHold.h"

#include <SDL_syswm.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/display/sdl/ModeSwitch.h"
#include "platform/display/windows/DesktopModes.h"
#include "platform/framework/Keyboard.h"

namespace {

constexpr const wchar_t* kCoverClass = L"ZorvaneCover";
// Window identities for the covers' motions, far above SDL's own (counted
// from 1 as windows are made).
constexpr Uint32 kFirstCoverId = 0xC0000000u;

struct TCover {
  HWND window = nullptr;
  RECT area{0, 0, 0, 0};  // the monitor it covers, on the desktop
  Uint32 id = 0;
  bool seen = false;  // a move over it was passed on
  POINT last{0, 0};   // that move, in the cover
};

constexpr const wchar_t* kHoldProperty = L"ZorvaneHold";
// Our window's timer for the covers and the topmost look; SDL sets none.
constexpr UINT_PTR kTendTimer = 0x5A4F;
constexpr UINT kTendEveryMs = 50;

class TWindowsHold;

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// The hold whose keyboard hook is in place: a low-level hook is given no
// data of its own. One hold at a time, made and ended on the main thread,
// set before the hook's thread starts and cleared after it has ended.
TWindowsHold* Hooked = nullptr;
DWORD WINAPI RunKeyboardHook(LPVOID hold);

class TWindowsHold final : public TScreenHold {
 public:
  TWindowsHold(SDL_Window* window, const TScreenMode& wanted, std::function<void()> rebase)
      : window_(window), mode_(window, wanted), rebase_(std::move(rebase)) {}
  ~TWindowsHold() override {
    StopTending();
    Uncover();
    mode_.LeaveFullScreen();
    const bool putBack = desktop_.PutBack();
    // The keys stay ours until the desktop is back: one typed while our
    // window still shows would go to whatever window is hidden under it.
    Unhook();
    if (putBack) {
      mode_.EndGuard();
    } else {
      std::fputs(
          "zorvane: the display modes found at the start could not all be put back; "
          "the mode guard tries the saved ones once the saver has gone\n",
          stderr);
    }
  }

  void Take() override {
    HearDisplayChanges();
    mode_.Switch();
    HookKeyboard();
    taken_ = true;
    Cover();
    if (saverWindow_ != nullptr) SetTimer(saverWindow_, kTendTimer, kTendEveryMs, nullptr);
  }

  // The covers are remade by Tend, on the timer.
  bool BeforeFrame() override {
    if (!recovered_) return false;
    // The pointer may be somewhere else of ours now, and the frame goes out whole.
    recovered_ = false;
    rebase_();
    return true;
  }

  bool HandleEvent(const SDL_Event& event) override {
    if (taken_ && event.type == SDL_WINDOWEVENT &&
        event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
    return false;
  }

  bool CoverOrigin(Uint32 windowId, SDL_Point& origin) const override {
    for (const TCover& cover : covers_) {
      if (cover.id == windowId) {
        origin = {cover.area.left, cover.area.top};
        return true;
      }
    }
    return false;
  }

  bool CoversScreen() const override { return taken_; }

  LRESULT CoverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
      case WM_MOUSEMOVE:
        for (TCover& cover : covers_) {
          if (cover.window == window) PassOnMove(cover, {LOWORD(lParam), HIWORD(lParam)});
        }
        return 0;
      case WM_DISPLAYCHANGE:
        monitorsChanged_ = true;
        break;
      case WM_CLOSE:
        return 0;  // another program's; a cover goes only with the hold
      case WM_WINDOWPOSCHANGED:
        // Hidden by another program: made anew before the next frame.
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) != 0) {
          monitorsChanged_ = true;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  LRESULT SaverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAYCHANGE) monitorsChanged_ = true;
    // A click on us where another program has the foreground (a pop-up that
    // took it, now under us) makes us the active window again, as a click
    // does any window; the system lets the program clicked take it. Wine does
    // not always do it by itself, and inactive, the frames stay paused.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) &&
        GetForegroundWindow() != window) {
      SetForegroundWindow(window);
    }
    if (message == WM_TIMER && wParam == kTendTimer) {
      Tend();
      return 0;
    }
    return CallWindowProcW(sdlProc_, window, message, wParam, lParam);
  }

  // Every key while we cover the screen is ours, whoever has the foreground
  // (Wine even reports it ours while another window gets the keys); an error
  // box gets its own. On the hook's thread.
  bool TakeKey(WPARAM message, const KBDLLHOOKSTRUCT& key) {
    if (!taken_ || boxShowing_) return false;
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

  void BoxShowing(bool showing) override { boxShowing_ = showing; }

  // The hook's thread: the keys already down (their releases go on), the
  // hook, then its calls until told to end.
  void RunHook() {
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

 private:
  static Uint16 ModifierOf(DWORD key) {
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

  static bool RegisterCoverClass() {
    static const bool registered = [] {
      WNDCLASSEXW type{};
      type.cbSize = sizeof type;
      type.lpfnWndProc = CoverProc;
      type.hInstance = GetModuleHandleW(nullptr);
      type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      type.lpszClassName = kCoverClass;
      return RegisterClassExW(&type) != 0;
    }();
    return registered;
  }

  static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC /*dc*/, LPRECT area, LPARAM self) {
    auto* hold = reinterpret_cast<TWindowsHold*>(self);
    if (monitor != hold->ours_) hold->CoverMonitor(*area);
    return TRUE;
  }

  static BOOL CALLBACK ListMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
    return TRUE;
  }

  // The monitors are not where the covers were made for them: one came, went
  // or moved. One call, in the system's order each time.
  bool MonitorsMoved() const {
    std::vector<RECT> now;
    EnumDisplayMonitors(nullptr, nullptr, ListMonitor, reinterpret_cast<LPARAM>(&now));
    return !std::equal(now.begin(), now.end(), monitors_.begin(), monitors_.end(),
                       [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; });
  }

  HWND SaverWindow() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE ? info.info.win.window : nullptr;
  }

  // Our window hears display changes too (with no other monitor there is no
  // cover to hear them).
  void HearDisplayChanges() {
    saverWindow_ = SaverWindow();
    if (saverWindow_ != nullptr && SetPropW(saverWindow_, kHoldProperty, this)) {
      sdlProc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(saverWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SaverProc)));
    }
  }

  // The keyboard hook takes every key, other windows' too, on its own thread;
  // back once the hook is in place (or could not be).
  void HookKeyboard() {
    Hooked = this;
    hookReady_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (hookReady_ == nullptr) return;
    hookThread_ = CreateThread(nullptr, 0, RunKeyboardHook, this, 0, &hookThreadId_);
    if (hookThread_ != nullptr) WaitForSingleObject(hookReady_, INFINITE);
  }

  void Unhook() {
    if (hookThread_ != nullptr) {
      PostThreadMessageW(hookThreadId_, WM_QUIT, 0, 0);
      WaitForSingleObject(hookThread_, INFINITE);
      CloseHandle(hookThread_);
      hookThread_ = nullptr;
    }
    if (hookReady_ != nullptr) CloseHandle(hookReady_);
    hookReady_ = nullptr;
    Hooked = nullptr;
  }

  // No more looks at the screen: the timer, and our window's messages back
  // to SDL alone.
  void StopTending() {
    if (saverWindow_ != nullptr) KillTimer(saverWindow_, kTendTimer);
    if (sdlProc_ != nullptr) {
      SetWindowLongPtrW(saverWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdlProc_));
      RemovePropW(saverWindow_, kHoldProperty);
    }
    sdlProc_ = nullptr;
  }

  // As SDL would report it: the key with the modifiers held, named by what it
  // types unmodified in the layout of the program in front, and the character
  // it types with them (AltGr's, Left Ctrl with Right Alt, among them), if
  // any. A character a program sends as Unicode (on-screen keyboards, remote
  // desktops) comes in the scan code. Alt+F4 still closes the saver.
  void PassOnKey(const KBDLLHOOKSTRUCT& key) {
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
  static char32_t ListedWithAltGr(DWORD vk, HKL layout) {
    constexpr BYTE kCtrlAlt = 6;
    constexpr wchar_t kLast = 0x20AC;  // the euro sign, the last on common layouts
    for (wchar_t c = 0x21; c <= kLast; ++c) {
      const SHORT where = VkKeyScanExW(c, layout);
      if (where != -1 && LOBYTE(where) == vk && HIBYTE(where) == kCtrlAlt) return c;
    }
    return 0;
  }

  static char32_t Printable(char32_t c) { return c >= 0x20 && c != 0x7F ? c : 0; }

  // The character the key types with these modifiers in that layout, or 0
  // (none, a control code, a dead key waiting for the next). The layout's
  // state is left as it was: a dead key's accent stays for the program in
  // front.
  static char32_t Typed(const KBDLLHOOKSTRUCT& key, HKL layout, Uint16 modifiers) {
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

  void Cover() {
    monitors_.clear();
    EnumDisplayMonitors(nullptr, nullptr, ListMonitor, reinterpret_cast<LPARAM>(&monitors_));
    if (!RegisterCoverClass()) return;
    HWND saver = SaverWindow();
    if (saver == nullptr) return;
    ours_ = MonitorFromWindow(saver, MONITOR_DEFAULTTONEAREST);
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(this));
    GoOnTop();
    // Ours keeps the keyboard over the covers.
    if (!covers_.empty()) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
  }

  // Whether or not frames run: the covers where the monitors now are, ours
  // on top. Not while an error box of ours is open.
  void Tend() {
    if (!taken_ || boxShowing_) return;
    if (monitorsChanged_ || MonitorsMoved()) Recover();
    if (OthersAbove()) GoOnTop();
  }

  // A monitor came, went or moved, or a cover was closed: the covers are made
  // anew where the monitors now are.
  void Recover() {
    monitorsChanged_ = false;
    Uncover();
    Cover();
    recovered_ = true;
  }

  // A visible window of another program's above ours (our error box, owned
  // by our window, is ours and stays above).
  bool OthersAbove() const {
    if (!taken_ || saverWindow_ == nullptr) return false;
    const DWORD process = GetCurrentProcessId();
    for (HWND above = GetWindow(saverWindow_, GW_HWNDPREV); above != nullptr;
         above = GetWindow(above, GW_HWNDPREV)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(above, &owner);
      if (owner != process && IsWindowVisible(above)) return true;
    }
    return false;
  }

  // Topmost, above every other topmost window: the covers, then ours. No
  // activation: the system refuses that to a program in the background, and
  // the keys are ours anyway.
  void GoOnTop() {
    constexpr UINT kPlaceOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    for (const TCover& cover : covers_) {
      SetWindowPos(cover.window, HWND_TOPMOST, 0, 0, 0, 0, kPlaceOnly);
    }
    if (saverWindow_ != nullptr) SetWindowPos(saverWindow_, HWND_TOPMOST, 0, 0, 0, 0, kPlaceOnly);
  }

  void CoverMonitor(const RECT& area) {
    TCover cover;
    cover.area = area;
    cover.id = nextId_++;
    cover.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass,
                                   L"", WS_POPUP, area.left, area.top, area.right - area.left,
                                   area.bottom - area.top, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (cover.window == nullptr) return;  // that monitor keeps the desktop
    SetWindowLongPtrW(cover.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    covers_.push_back(cover);
    ShowWindow(cover.window, SW_SHOWNOACTIVATE);
    UpdateWindow(cover.window);
  }

  void Uncover() {
    for (const TCover& cover : covers_) {
      SetWindowLongPtrW(cover.window, GWLP_USERDATA, 0);
      DestroyWindow(cover.window);
    }
    covers_.clear();
  }

  // As SDL would report it for a window of its own: where in the cover, and
  // how far from the last move over it. The first has no distance.
  static void PassOnMove(TCover& cover, POINT at) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = cover.id;
    event.motion.x = static_cast<short>(at.x);
    event.motion.y = static_cast<short>(at.y);
    if (cover.seen) {
      event.motion.xrel = event.motion.x - cover.last.x;
      event.motion.yrel = event.motion.y - cover.last.y;
    }
    cover.seen = true;
    cover.last = {event.motion.x, event.motion.y};
    SDL_PushEvent(&event);
  }

  SDL_Window* window_;
  TDesktopModes desktop_;  // read before the switch, when the hold is made
  TModeSwitch mode_;
  std::function<void()> rebase_;
  std::vector<TCover> covers_;
  std::vector<RECT> monitors_;  // every monitor, ours too, as the covers were made
  HMONITOR ours_ = nullptr;
  Uint32 nextId_ = kFirstCoverId;
  std::atomic<bool> taken_{false};
  bool monitorsChanged_ = false;
  bool recovered_ = false;  // covers made anew since the last frame
  HWND saverWindow_ = nullptr;
  WNDPROC sdlProc_ = nullptr;
  HANDLE hookThread_ = nullptr;
  DWORD hookThreadId_ = 0;
  HANDLE hookReady_ = nullptr;
  // The hook's thread's own, once it runs:
  Uint16 modifiers_ = KMOD_NONE;       // held, as the keyboard hook saw them go down
  static constexpr DWORD kKeys = 256;  // virtual-key codes
  bool downBefore_[kKeys] = {};        // down when the hook came, not yet released
  std::atomic<bool> boxShowing_{false};
};

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* hold = reinterpret_cast<TWindowsHold*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (hold == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return hold->CoverMessage(window, message, wParam, lParam);
}

LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* hold = static_cast<TWindowsHold*>(GetPropW(window, kHoldProperty));
  if (hold == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return hold->SaverMessage(window, message, wParam, lParam);
}

DWORD WINAPI RunKeyboardHook(LPVOID hold) {
  static_cast<TWindowsHold*>(hold)->RunHook();
  return 0;
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && Hooked != nullptr &&
      Hooked->TakeKey(wParam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam))) {
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted,
                                               std::function<void()> rebase) {
  return std::make_unique<TWindowsHold>(window, wanted, std::move(rebase));
}
