// Rectangle algebra for the regions a frame changed.
#pragma once

#include <SDL.h>

#include <vector>

// Rectangles that cover `rects` and never overlap: two that overlap become
// the one around both where that is at most half as large again as they are,
// and otherwise the second loses what the first covers; until none overlap.
// A few large rectangles rather than many exact ones: each costs a walk
// through every sprite that meets it, and a put of its own to the X server.
std::vector<SDL_Rect> Separate(std::vector<SDL_Rect> rects);
