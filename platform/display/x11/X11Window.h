// Small helpers for the X11 side of SDL's windows, for the platform's X code.
#pragma once

#include <X11/Xlib.h>

struct SDL_Window;

// SDL's X connection and the window's X id; false when the window is not on X.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow);

// A cursor that shows nothing; the caller frees it with XFreeCursor.
Cursor MakeBlankCursor(Display* display, Window window);

// SDL_DestroyWindow, also for a window another program has destroyed: SDL
// hides a shown window first and waits for the server to report it unmapped,
// which a window that no longer exists never is.
void DestroySdlWindow(SDL_Window* window);
