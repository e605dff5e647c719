#include "platform/display/x11/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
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
  const Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return cursor;
}

void DestroySdlWindow(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  XWindowAttributes attributes;
  if (X11Of(window, display, xwindow) && XGetWindowAttributes(display, xwindow, &attributes) == 0) {
    // The report SDL would wait for, put where it looks first. Should SDL
    // not wait after all, it reads it later for a window it no longer knows
    // and drops it.
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = display;
    unmapped.xunmap.event = xwindow;
    unmapped.xunmap.window = xwindow;
    XPutBackEvent(display, &unmapped);
  }
  SDL_DestroyWindow(window);
}
