#include "platform/framework/Cursor.h"

#include <SDL.h>

#include <climits>

#include "platform/framework/Application.h"

namespace {
int cursorCount = 0;

void ApplyCursorCount() {
  // A host's window keeps the cursor its host gave it.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && Application.HostWindow == 0) {
    SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
}
}  // namespace

int ShowCursor(bool show) {
  // Saturate rather than overflow: nobody calls this two billion times, but
  // the count must never wrap round to "shown".
  if (show && cursorCount < INT_MAX) ++cursorCount;
  if (!show && cursorCount > INT_MIN) --cursorCount;
  ApplyCursorCount();
  return cursorCount;
}

void ResetCursorCount() {
  cursorCount = 0;
  ApplyCursorCount();
}
