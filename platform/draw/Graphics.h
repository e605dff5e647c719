// Colours and pixel helpers shared by bitmaps, canvases and the back buffer.
#pragma once

#include <SDL.h>

#include <cstdint>

struct TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

constexpr TColor RGB(int r, int g, int b) {
  return TColor{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                static_cast<std::uint8_t>(b)};
}

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
// The desktop's window-text colour; a canvas's font starts in it.
inline constexpr TColor clWindowText = RGB(0, 0, 0);

// Fonts are sized in points at this many logical pixels per inch, as a desktop
// at its default text scale reports.
inline constexpr int kLogicalPixelsPerInch = 96;

// The pixel format a new bitmap gets: the desktop's when a display is open,
// otherwise 32-bit XRGB (the render tool and the tests have no display).
std::uint32_t ScreenPixelFormat();

// Raw pixel access with the surface already locked (or not needing a lock);
// the caller clips.
std::uint32_t ReadPixel(const SDL_Surface* surface, int x, int y);
void WritePixel(SDL_Surface* surface, int x, int y, std::uint32_t pixel);
TColor PixelColor(const SDL_Surface* surface, int x, int y);
std::uint32_t MapColor(const SDL_Surface* surface, TColor color);
