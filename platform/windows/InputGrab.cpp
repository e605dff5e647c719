// A full-screen window on top has the keyboard and the mouse on Windows; no
// grab is needed there.
#include "platform/InputGrab.h"

#include <SDL.h>

void HoldInput(SDL_Window* /*window*/) {}
void HoldInput() {}
bool InputHeld() { return false; }
void ReleaseInput() {}
void HoldInputPastWindow() {}
void EndHoldingInput() {}

void PointerInWindow(SDL_Window* window, int& x, int& y) {
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&x, &y);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  x -= windowX;
  y -= windowY;
}
