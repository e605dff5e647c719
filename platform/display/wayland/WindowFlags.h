// What a window on a Wayland compositor is made with beside its own flags:
// full screen on its output, and a plain surface where SDL can be made to
// make one (no OpenGL behind it; SurfaceOnly.cpp).
#pragma once

#include <SDL.h>

Uint32 WaylandWindowFlags();
