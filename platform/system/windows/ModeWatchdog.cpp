// The guard process: the same program, started before the window is made with
// three inherited handles named in its environment: the saver's process, an
// event set when the saver changes the mode and one set when it put it back.
// It waits for the saver to end, however that happens; if the mode was changed
// and not put back, it has the system restore the desktop's own mode
// (ChangeDisplaySettingsExW with no mode: the one in the registry).
//
// It runs from a copy of this program under a name of its own in the user's
// temporary folder: whoever ends every process named zorvane.scr (taskkill
// /f /im, a tool that kills a screen saver by its name) leaves the guard to
// put the mode back. Only ending both processes at once defeats it.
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

constexpr const wchar_t* kGuardName = L"zorvane-mode-guard.exe";

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

HANDLE HandleFrom(const char*& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  text = end;
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

bool ReadWhole(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart < (64 << 20);
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != 0 &&
         read == bytes.size();
  }
  CloseHandle(file);
  return ok;
}

bool SameContent(const std::wstring& path, const std::string& bytes) {
  std::string other;
  return ReadWhole(path, other) && other == bytes;
}

// The guard's image: the copy in the temporary folder, made or refreshed
// when it is not this program byte for byte. A copy written whole under a
// name of its own and then renamed over the old one: another saver starting
// at the same moment never runs a half-written file. Where no copy can be
// had (a folder we cannot write, a different copy still running), the guard
// runs from this program itself, as good as any but against ending by name.
std::wstring GuardImage(const std::wstring& self) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  std::string ours;
  if (length == 0 || length > MAX_PATH || !ReadWhole(self, ours)) return self;
  const std::wstring guard = std::wstring(folder, length) + kGuardName;
  if (SameContent(guard, ours)) return guard;
  const std::wstring fresh = guard + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
  if (CopyFileW(self.c_str(), fresh.c_str(), FALSE) &&
      MoveFileExW(fresh.c_str(), guard.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return guard;
  }
  DeleteFileW(fresh.c_str());
  return SameContent(guard, ours) ? guard : self;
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
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::wstring path =
      length > 0 && length < MAX_PATH ? GuardImage(std::wstring(own, length)) : L"";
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
  SetEnvironmentVariableA(kGuardVariable, nullptr);
  CloseHandle(self);  // the guard has its own copy
  if (!ok) {
    std::fputs("zorvane: no mode guard (cannot start it)\n", stderr);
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
    ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    OutputDebugStringA(
        "zorvane: the saver ended without giving the screen back; the desktop's mode is "
        "restored\n");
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
