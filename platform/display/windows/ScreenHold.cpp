// The screen held on Windows: our mode on our monitor, guarded by the
// watchdog, and a black window over every other monitor, their modes
// untouched: a screen saver covers every screen. A full-screen window on top
// has the keyboard and the mouse there; no grab is needed, but a window that
// takes the focus while we cover the screen would get what the user types
// next without being seen: the focus comes back to us, and our window goes
// back on top.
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

#include <utility>
#include <vector>

#include "platform/display/sdl/ModeSwitch.h"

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

class TWindowsHold;

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class TWindowsHold final : public TScreenHold {
 public:
  TWindowsHold(SDL_Window* window, const TScreenMode& wanted, std::function<void()> rebase)
      : window_(window), mode_(window, wanted), rebase_(std::move(rebase)) {}
  ~TWindowsHold() override {
    Uncover();
    mode_.LeaveFullScreen();
    mode_.EndGuard();
  }

  void Take() override {
    mode_.Switch();
    taken_ = true;
    Cover();
  }

  bool BeforeFrame() override {
    if (!monitorsChanged_) return false;
    // A monitor came, went or moved: the covers are made anew where the
    // monitors now are, and the pointer may be somewhere else of ours.
    monitorsChanged_ = false;
    Uncover();
    Cover();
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
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

 private:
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

  void Cover() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!RegisterCoverClass() || SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE) return;
    ours_ = MonitorFromWindow(info.info.win.window, MONITOR_DEFAULTTONEAREST);
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(this));
    // Ours stays on top of them, with the keyboard.
    if (!covers_.empty()) {
      SDL_RaiseWindow(window_);
      SDL_SetWindowInputFocus(window_);
    }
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
    for (const TCover& cover : covers_) DestroyWindow(cover.window);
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
  TModeSwitch mode_;
  std::function<void()> rebase_;
  std::vector<TCover> covers_;
  HMONITOR ours_ = nullptr;
  Uint32 nextId_ = kFirstCoverId;
  bool taken_ = false;
  bool monitorsChanged_ = false;
};

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* hold = reinterpret_cast<TWindowsHold*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (hold == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return hold->CoverMessage(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted,
                                               std::function<void()> rebase) {
  return std::make_unique<TWindowsHold>(window, wanted, std::move(rebase));
}
