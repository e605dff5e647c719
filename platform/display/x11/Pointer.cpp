/*
 * Asks the X server where the pointer is relative to a window, and falls back on SDL's mouse state
 * without an X11 window or when the pointer is on another X screen.
 */
#include "platform/display/Pointer.h"

#include <SDL.h>

#include "platform/display/x11/X11Window.h"

void PointerInWindow(SDL_Window* window, int& x, int& y) {
  Display* display = nullptr;
  Window xwindow = 0;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  unsigned mask = 0;
  if (!X11Of(window, display, xwindow) ||
      XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &mask) == False) {
    SDL_GetMouseState(&x, &y);  // a compositor's window: SDL follows the pointer over it
  }
}
