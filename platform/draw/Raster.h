// The raster steps a canvas and a draw record draw with: fills, 1-pixel
// lines and ellipses with a pen of any width, each within the target's clip
// rectangle and setting pixels exactly (nothing blends).
#pragma once

#include <SDL.h>

#include <cstdint>

// A fill. SDL's own writes past the cache, which is right for a whole screen
// but not for the small boxes of a frame's changes: the sprites copied over
// them next would read it all back.
void FillBox(SDL_Surface* target, const SDL_Rect& box, std::uint32_t pixel);
// From `from` to `to`, the end excluded (Bresenham).
void DrawLine(SDL_Surface* target, SDL_Point from, SDL_Point to, std::uint32_t pixel);
void DrawEllipse(SDL_Surface* target, int left, int top, int right, int bottom, int penWidth,
                 std::uint32_t ink, bool filled, std::uint32_t fill);
