/*
 * Measures the desktop's pointer position from the window's origin.
 */
#include "platform/display/Pointer.h"

#include <SDL.h>

void PointerInWindow(SDL_Window* window, int& x, int& y) {
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&x, &y);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  // Not clamped: 100 with the window at 300 gives -200.
  x -= windowX;
  y -= windowY;
}
