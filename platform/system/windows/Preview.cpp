/*
 * Asks for the host window's rectangle and briefly takes its device context, keeping neither.
 */
#include "platform/system/Preview.h"

#include <windows.h>

#include <cstdint>

void TouchPreviewHost(int handle) {
  HWND host = reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle));
  RECT area;
  GetWindowRect(host, &area);
  HDC context = GetDC(host);
  if (context != nullptr) ReleaseDC(host, context);
}
