// Lines of text the build rendered in the canvas's face (tools/BuiltInText.cpp
// writes them, from the face itself), so that drawing them at run time needs
// no font library (Face.h).
#pragma once

#include <span>

struct TBuiltInLine {
  const char* text;  // UTF-8
  int pixels;        // the font's pixel size
  int width;         // the line's surface, in pixels
  int height;
  // Row after row of (width + 7) / 8 bytes, the leftmost pixel in the top bit:
  // set where the glyphs' ink is.
  const unsigned char* ink;
};

// Empty where the build renders none (a cross-build cannot run its own tools).
std::span<const TBuiltInLine> BuiltInLines();
