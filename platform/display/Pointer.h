// Where the pointer is now, in the window's coordinates, asked of the window
// system itself: SDL's global record of it can be stale (on X it changes with
// raw motion only, which Xwayland sends for none of the compositor's moves).
// display/x11/InputGrab.cpp, display/windows/Pointer.cpp.
#pragma once

struct SDL_Window;

void PointerInWindow(SDL_Window* window, int& x, int& y);
