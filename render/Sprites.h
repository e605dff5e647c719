// The three ball sprites: 102 x 102 shaded balls on white, white transparent.
//
// Nested rings, innermost first, each a 2-pixel circle outline; ring i has the
// colour value 255 - 5i in the sprite's channel, and the box (50 - r) to (50 + i)
// with r = (2i + 1) / 3, so the centre drifts down and right as the rings grow
// and the ball looks lit from the upper left. Red has 51 rings (its last one is
// black), green and blue 50. Green is held at 24 bits a pixel, the others in the
// screen's format.
#pragma once

#include <memory>

#include "platform/draw/Bitmap.h"

inline constexpr int kSpriteSize = 102;

extern std::unique_ptr<TBitmap> RedSprite;
extern std::unique_ptr<TBitmap> GreenSprite;
extern std::unique_ptr<TBitmap> BlueSprite;

// Makes the three (red, green, blue) with their size and transparency.
void MakeSprites();
void PaintRedSprite();
void PaintGreenSprite();
void PaintBlueSprite();
// The three made and painted, in that order: what the saver's start-up does,
// for the programs that run its frames without it (render tool, fuzz, bench).
void MakeAndPaintSprites();
// Releases red, green and blue, in that order; a sprite never made is skipped.
void FreeSprites();
