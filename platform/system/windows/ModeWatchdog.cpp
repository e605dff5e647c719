// The guard process: the same program, started before the window is made with
// three inherited handles named in its environment: the saver's process, an
// event set when the saver changes the mode and one set when it put it back.
// It waits for the saver to end, however that happens; if the mode was changed
// and not put back, it has the system restore the desktop's own mode
// (ChangeDisplaySettingsExW with no mode: the one in the registry).
//
// It runs from this program's own file: nothing is written, and nothing runs
// from a temporary folder (a pattern security software flags and policies
// forbid). So whoever ends every process named zorvane.scr at once (taskkill
// /f /im) ends the guard too, and the mode stays; any other forced ending of
// the saver (Task Manager's End task, taskkill /f /pid, a crash) leaves the
// guard to put it back.
#include "platform/system/ModeWatchdog.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kGuardVariable = "ZORVANE_MODE_GUARD";
HANDLE Changed = nullptr;
HANDLE Restored = nullptr;

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

HANDLE HandleFrom(const char*& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  text = end;
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// The primary monitor's mode as the system reports it now, and the one the
// registry holds for it (the desktop's own); false where either is unknown.
bool PrimaryModes(DEVMODEW& now, DEVMODEW& saved) {
  now = DEVMODEW{};
  now.dmSize = sizeof now;
  saved = DEVMODEW{};
  saved.dmSize = sizeof saved;
  return EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &now) &&
         EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &saved);
}

// A path CreateProcessW can start: the file's own where it is short enough;
// else its short (8.3) form, asked for in the long-path form; else that
// long-path form itself, which systems that allow long paths accept.
std::wstring StartablePath(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  const std::wstring prefix = L"\\\\?\\";
  const std::wstring longForm = path.rfind(prefix, 0) == 0 ? path : prefix + path;
  std::wstring shortForm(32768, L'\0');
  const DWORD length =
      GetShortPathNameW(longForm.c_str(), shortForm.data(), static_cast<DWORD>(shortForm.size()));
  if (length > 0 && length < shortForm.size()) {
    shortForm.resize(length);
    if (shortForm.rfind(prefix, 0) == 0) shortForm.erase(0, prefix.size());
    if (shortForm.size() < MAX_PATH) return shortForm;
  }
  return longForm;
}

}  // namespace

pid_t StartModeWatchdog() {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Changed = CreateEventW(&inherited, TRUE, FALSE, nullptr);
  Restored = CreateEventW(&inherited, TRUE, FALSE, nullptr);
  HANDLE self = nullptr;
  if (Changed == nullptr || Restored == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE, TRUE, 0)) {
    std::fputs("zorvane: no mode guard (cannot make its handles)\n", stderr);
    return 0;
  }
  static wchar_t own[32768];
  const DWORD length = GetModuleFileNameW(nullptr, own, 32768);
  const std::wstring path =
      length > 0 && length < 32768 ? StartablePath(std::wstring(own, length)) : L"";
  const std::string handles = std::to_string(reinterpret_cast<std::uintptr_t>(self)) + " " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(Changed)) + " " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(Restored));
  SetEnvironmentVariableA(kGuardVariable, handles.c_str());
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const bool ok =
      !path.empty() && CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
  const DWORD why = ok ? 0 : GetLastError();  // before the calls below can change it
  SetEnvironmentVariableA(kGuardVariable, nullptr);
  CloseHandle(self);  // the guard has its own copy
  if (!ok) {
    std::fprintf(stderr, "zorvane: no mode guard (cannot start it: system error %lu)\n",
                 static_cast<unsigned long>(why));
    return 0;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<pid_t>(started.dwProcessId);
}

int RunAsModeWatchdog() {
  const char* text = std::getenv(kGuardVariable);
  if (text == nullptr) return -1;
  HANDLE saver = HandleFrom(text);
  HANDLE changed = HandleFrom(text);
  HANDLE restored = HandleFrom(text);
  WaitForSingleObject(saver, INFINITE);
  if (IsSet(changed) && !IsSet(restored)) {
    // The saver's handle is signalled as it dies, while what it did to the
    // display may still be settling, and 800 x 600 has been seen to stay
    // after a kill (under Wine, beside a loaded machine's other work). Asked
    // again until the primary monitor shows the registry's mode, for five
    // seconds at most.
    constexpr int kTries = 20;
    constexpr DWORD kPauseMs = 250;
    int asked = 0;
    LONG answer = DISP_CHANGE_SUCCESSFUL;
    bool back = false;
    DEVMODEW now{};
    DEVMODEW saved{};
    while (!back && asked < kTries) {
      if (asked > 0) Sleep(kPauseMs);
      // The desktop's mode named and set even where the system takes it to be
      // on already (CDS_RESET): Wine has been seen to answer a plain request
      // with success and report the desktop's mode as current while the
      // monitor stayed at 800 x 600.
      if (PrimaryModes(now, saved)) {
        saved.dmFields &= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        answer = ChangeDisplaySettingsExW(nullptr, &saved, nullptr, CDS_RESET, nullptr);
      } else {
        answer = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
      }
      ++asked;
      // With nothing to compare, asking again would not tell either.
      back = !PrimaryModes(now, saved) ||
             (now.dmPelsWidth == saved.dmPelsWidth && now.dmPelsHeight == saved.dmPelsHeight);
    }
    // Where a debugger or a test can read it: what was asked, and what came of it.
    char line[300];
    std::snprintf(line, sizeof line,
                  "zorvane: the saver ended without giving the screen back; the desktop's mode "
                  "asked for %d time(s), last answer %ld, %s (now %lux%lu, the desktop's "
                  "%lux%lu)\n",
                  asked, static_cast<long>(answer), back ? "restored" : "NOT restored",
                  now.dmPelsWidth, now.dmPelsHeight, saved.dmPelsWidth, saved.dmPelsHeight);
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    std::fflush(stderr);
  }
  return 0;
}

void GuardScreenMode(SDL_Window* /*window*/) {
  if (Changed == nullptr) return;
  ResetEvent(Restored);
  SetEvent(Changed);
}

void ScreenModeRestored() {
  if (Restored != nullptr) SetEvent(Restored);
}
