#include "platform/display/windows/ScreenWatch.h"

#include <SDL_syswm.h>

#include <utility>

namespace {

constexpr const wchar_t* kWatchProperty = L"ZorvaneWatch";
// Our window's timer for the covers and the topmost look; SDL sets none.
constexpr UINT_PTR kTendTimer = 0x5A4F;
constexpr UINT kTendEveryMs = 50;

LRESULT CALLBACK WatchedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* watch = static_cast<TScreenWatch*>(GetPropW(window, kWatchProperty));
  if (watch == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return watch->Message(window, message, wParam, lParam);
}

}  // namespace

void TScreenWatch::Listen(SDL_Window* window, std::function<void()> changed,
                          std::function<void()> tend) {
  changed_ = std::move(changed);
  tend_ = std::move(tend);
  sdlWindow_ = window;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  window_ = SDL_GetWindowWMInfo(window, &info) == SDL_TRUE ? info.info.win.window : nullptr;
  if (window_ != nullptr && SetPropW(window_, kWatchProperty, this)) {
    sdlProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchedProc)));
  }
}

void TScreenWatch::StartTending() {
  if (window_ != nullptr) SetTimer(window_, kTendTimer, kTendEveryMs, nullptr);
}

// No more looks at the screen: the timer, and the window's messages back to
// SDL alone.
void TScreenWatch::Stop() {
  if (window_ != nullptr) KillTimer(window_, kTendTimer);
  if (sdlProc_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdlProc_));
    RemovePropW(window_, kWatchProperty);
  }
  sdlProc_ = nullptr;
}

// Wine can make us the foreground window without a word to our thread: where
// the thread still names us its active window, becoming the foreground again
// sends it nothing, and a deactivation sent meanwhile is dropped if it is
// read once we are in front again. SDL hears of activation only in those
// messages, and would keep the frames paused whatever is clicked (seen 1
// suite run in 10 after a pop-up's tug over the foreground). It is told as
// the system tells it, by its own rule: active while the system's foreground
// window.
void TScreenWatch::MendActivation() {
  if (sdlProc_ == nullptr || GetForegroundWindow() != window_ ||
      SDL_GetKeyboardFocus() == sdlWindow_) {
    return;
  }
  CallWindowProcW(sdlProc_, window_, WM_ACTIVATE, WA_CLICKACTIVE, 0);
}

LRESULT TScreenWatch::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) changed_();
  // A click on us where another program has the foreground (a pop-up that
  // took it, now under us) makes us the active window again, as a click
  // does any window; the system lets the program clicked take it. Wine does
  // not always do it by itself, and inactive, the frames stay paused. After a
  // tug over the foreground, Wine can name us its foreground window while the
  // keyboard focus, which is what SDL calls active, went elsewhere: the click
  // takes that too.
  if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) &&
      (GetForegroundWindow() != window || GetFocus() != window)) {
    SetForegroundWindow(window);
    SetFocus(window);
    MendActivation();
  }
  if (message == WM_TIMER && wParam == kTendTimer) {
    MendActivation();
    tend_();
    return 0;
  }
  return CallWindowProcW(sdlProc_, window, message, wParam, lParam);
}
