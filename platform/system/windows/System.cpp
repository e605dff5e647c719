// The Windows side of the application object. SDL turns the window's close
// and a console's Ctrl+C into its quit request; the error box is the system's
// own modal one, on this thread.
#include "platform/system/System.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <string>

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

// A GUI program has no standard streams to speak of, and nothing it opens takes their place.
void OpenStandardStreams() {}

void PrepareSystem() {}

void WatchEndingSignals() {}

// Owned by our window, which stays. While the box is open that window is
// hidden unless it holds the screen: it shows nothing then (no frame has
// been drawn, or the display was given back), and under Wine a box over
// another window of ours that Wine draws straight to the X server stays
// black until it is moved.
void ShowSystemErrorBox(const char* title, const char* text, SDL_Window* parent, pid_t /*keep*/) {
  HWND owner = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (parent != nullptr && SDL_GetWindowWMInfo(parent, &info) == SDL_TRUE) {
    owner = info.info.win.window;
  }
  const bool hide = owner != nullptr && IsWindowVisible(owner) &&
                    (SDL_GetWindowFlags(parent) & SDL_WINDOW_FULLSCREEN) == 0;
  if (hide) ShowWindow(owner, SW_HIDE);
  MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
  if (hide) {
    ShowWindow(owner, SW_SHOW);
    SetForegroundWindow(owner);
  }
}

bool HostWindowWentAway() { return false; }

// SDL turns a console's Ctrl+C into its quit request; no signal ends a box here.
bool EndingSignalArrived() { return false; }
