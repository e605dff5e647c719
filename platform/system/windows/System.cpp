// The Windows side of the application object. SDL turns the window's close
// and a console's Ctrl+C into its quit request; the error box is the system's
// own modal one, on this thread.
#include "platform/system/System.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/base/CommandLine.h"

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "";
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

// The longest path Windows has, in characters; on the heap, not the stack.
constexpr DWORD kLongestPath = 32768;

// The file a path names, in its full long form ("" when it names none), so
// that a relative path, a short (8.3) name and other letter cases compare equal.
std::wstring LongPath(const std::wstring& path) {
  std::vector<wchar_t> full(kLongestPath);
  const DWORD length = GetFullPathNameW(path.c_str(), kLongestPath, full.data(), nullptr);
  if (length == 0 || length >= kLongestPath) return L"";
  std::vector<wchar_t> longer(kLongestPath);
  const DWORD longLength = GetLongPathNameW(full.data(), longer.data(), kLongestPath);
  if (longLength == 0 || longLength >= kLongestPath) return L"";
  return std::wstring(longer.data(), longLength);
}

bool NamesThisProgram(const std::string& candidate) {
  static const std::wstring own = [] {
    std::vector<wchar_t> path(kLongestPath);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
    return length > 0 && length < kLongestPath ? LongPath(std::wstring(path.data(), length)) : L"";
  }();
  const std::wstring named = LongPath(Wide(candidate.c_str()));
  return !own.empty() && !named.empty() &&
         CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), named.c_str(),
                              static_cast<int>(named.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  return ArgumentsAfterProgram(Utf8(GetCommandLineW()), NamesThisProgram);
}

// A GUI program has no standard streams to speak of, and nothing it opens takes their place.
void OpenStandardStreams() {}

void PrepareSystem(unsigned long /*hostWindow*/) {}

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
