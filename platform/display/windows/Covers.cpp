/*
 * Makes one black topmost popup for each monitor but the saver's, and keeps a list of monitor
 * areas to compare with later. Window messages reach the object through a pointer stored in each
 * window; they mark the covers stale or turn pointer moves into SDL events. Nothing is rebuilt
 * inside a message: `changed_` stays set until the next Cover(). Cover() adds to the covers it
 * finds, so Uncover() comes first when they are renewed.
 */
#include "platform/display/windows/Covers.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kCoverClass = L"ZorvaneCover";

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent while CreateWindowExW is still running, and again once Uncover() has
  // cleared it.
  auto* covers = reinterpret_cast<TMonitorCovers*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (covers == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return covers->Message(window, message, wParam, lParam);
}

bool RegisterCoverClass() {
  // Registered once for the process, since a second registration under the same name would fail; a
  // failure is remembered too, and then no covers are made.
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

BOOL CALLBACK ListMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

}  // namespace

void TMonitorCovers::Cover(HWND saver) {
  changed_ = false;
  monitors_.clear();
  // Listed before the early return, so that MonitorsMoved() has something to compare with even
  // where no cover could be made.
  EnumDisplayMonitors(nullptr, nullptr, ListMonitor, reinterpret_cast<LPARAM>(&monitors_));
  if (!RegisterCoverClass() || saver == nullptr) return;
  ours_ = MonitorFromWindow(saver, MONITOR_DEFAULTTONEAREST);
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK TMonitorCovers::AddMonitor(HMONITOR monitor, HDC /*dc*/, LPRECT area, LPARAM self) {
  auto* covers = reinterpret_cast<TMonitorCovers*>(self);
  if (monitor != covers->ours_) covers->CoverMonitor(*area);
  return TRUE;
}

void TMonitorCovers::CoverMonitor(const RECT& area) {
  TCover cover;
  cover.area = area;
  cover.id = nextId_++;
  cover.window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"",
                      WS_POPUP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (cover.window == nullptr) return;  // that monitor keeps the desktop
  SetWindowLongPtrW(cover.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // In the list before it is shown: a move over the new window is matched against `covers_`.
  covers_.push_back(cover);
  ShowWindow(cover.window, SW_SHOWNOACTIVATE);
  UpdateWindow(cover.window);
}

void TMonitorCovers::Uncover() {
  for (const TCover& cover : covers_) {
    // Detached first, because destroying a visible window hides it, and that notice would
    // otherwise mark the covers stale.
    SetWindowLongPtrW(cover.window, GWLP_USERDATA, 0);
    DestroyWindow(cover.window);
  }
  covers_.clear();
}

bool TMonitorCovers::Stale() {
  constexpr ULONGLONG kLookEveryMs = 500;
  if (changed_) return true;
  const ULONGLONG now = GetTickCount64();
  // After a look at 10000 ms, calls up to 10499 answer false without looking; the one at 10500
  // compares again.
  if (now - lastLook_ < kLookEveryMs) return false;
  lastLook_ = now;
  return MonitorsMoved();
}

// One call, in the system's order each time.
bool TMonitorCovers::MonitorsMoved() const {
  std::vector<RECT> now;
  EnumDisplayMonitors(nullptr, nullptr, ListMonitor, reinterpret_cast<LPARAM>(&now));
  // Count and order matter as well as the areas: a monitor more or less makes the lists unequal.
  return !std::equal(now.begin(), now.end(), monitors_.begin(), monitors_.end(),
                     [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; });
}

// Above every other topmost window. No activation: the system refuses that to
// a program in the background, and the keys are ours anyway.
void TMonitorCovers::PutOnTop(HWND saver) const {
  constexpr UINT kPlaceOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  for (const TCover& cover : covers_) {
    SetWindowPos(cover.window, HWND_TOPMOST, 0, 0, 0, 0, kPlaceOnly);
  }
  // Placed last, the saver ends up above the covers, each call putting its window at the top of
  // the topmost ones.
  if (saver != nullptr) SetWindowPos(saver, HWND_TOPMOST, 0, 0, 0, 0, kPlaceOnly);
}

bool TMonitorCovers::Origin(Uint32 windowId, SDL_Point& origin) const {
  for (const TCover& cover : covers_) {
    if (cover.id == windowId) {
      origin = {cover.area.left, cover.area.top};
      return true;
    }
  }
  return false;
}

LRESULT TMonitorCovers::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      // TRUE tells the system the cursor is dealt with, so default handling doesn't set another.
      return TRUE;
    case WM_MOUSEMOVE:
      for (TCover& cover : covers_) {
        if (cover.window == window) PassOnMove(cover, {LOWORD(lParam), HIWORD(lParam)});
      }
      return 0;
    case WM_DISPLAYCHANGE:
      changed_ = true;
      break;
    case WM_CLOSE:
      return 0;  // another program's; a cover goes only with the hold
    case WM_WINDOWPOSCHANGED:
      // Hidden by another program: made anew by the next tending.
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) != 0) {
        changed_ = true;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// As SDL would report it for a window of its own: where in the cover, and
// how far from the last move over it. The first has no distance.
void TMonitorCovers::PassOnMove(TCover& cover, POINT at) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.timestamp = SDL_GetTicks();
  event.motion.windowID = cover.id;
  // The halves of lParam arrive unsigned; the cast brings the sign back, so 65535 becomes -1, a
  // point just left of the cover.
  event.motion.x = static_cast<short>(at.x);
  event.motion.y = static_cast<short>(at.y);
  // From (100, 50) to (103, 48) gives 3 and -2. A cover made anew starts unseen, so its first move
  // keeps the zeros of `event{}`.
  if (cover.seen) {
    event.motion.xrel = event.motion.x - cover.last.x;
    event.motion.yrel = event.motion.y - cover.last.y;
  }
  cover.seen = true;
  cover.last = {event.motion.x, event.motion.y};
  SDL_PushEvent(&event);
}
