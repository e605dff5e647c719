/*
 * Gets the Xlib handles behind an SDL window and makes invisible cursors for such windows.
 */
#include "platform/x11/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL reads this version before it fills the struct.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

Cursor MakeBlankCursor(Display* display, Window window) {
  static char zero = 0;
  const Pixmap empty = XCreateBitmapFromData(display, window, &zero, 1, 1);
  XColor black{};
  // The zero bitmap is also the mask, so no pixel shows; the caller frees the cursor.
  const Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return cursor;
}
