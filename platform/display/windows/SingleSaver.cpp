// One saver a session: a named mutex in the session's own namespace, held for
// the life of the process (the system closes it when the process ends, however).
#include "platform/display/windows/SingleSaver.h"

#include <windows.h>

#include <string>

bool ClaimSessionMutex(const char* name) {
  const std::string named = std::string("Local\\") + name;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, named.c_str());
  if (mutex == nullptr) return true;  // nothing to tell by: run
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}
