// Shrinking the picture into a smaller window (a host's preview pane).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/Graphics.h"

namespace {

// Checks ShrinkInto by scaling an 800 x 600 picture of grid lines over noise and reading the
// pixels back. One test takes a 24-bit result as the reference and holds three 32-bit layouts to
// the same colours; the other looks for the grid lines at half size. The surfaces are plain SDL
// pointers, so the caller of either helper frees what it returns.
SDL_Surface* Make(int w, int h, Uint32 format) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  return surface;
}

// A frame's worth of detail: noise, and 1-pixel grid lines every 40 pixels.
SDL_Surface* Picture() {
  SDL_Surface* picture = Make(800, 600, SDL_PIXELFORMAT_XRGB8888);
  // A fixed seed, so a failure repeats; the noise stays at 63 or less a channel, well under the
  // lines' 200.
  std::mt19937 random(7);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool line = x % 40 == 0 || y % 40 == 0;
      const TColor c = line ? RGB(200, 200, 200)
                            : RGB(static_cast<int>(random() % 64), static_cast<int>(random() % 64),
                                  static_cast<int>(random() % 64));
      WritePixel(picture, x, y, MapColor(picture, c));
    }
  }
  return picture;
}

// Every 32-bit layout gives what the general path gives in a 24-bit one.
TEST(ShrinkTest, EveryPixelLayoutAgreesWithTheGeneralPath) {
  SDL_Surface* picture = Picture();
  for (const SDL_Rect area : {SDL_Rect{0, 0, 400, 300}, SDL_Rect{5, 7, 333, 250},
                              SDL_Rect{0, 0, 800, 600}, SDL_Rect{1, 1, 17, 3}}) {
    // Just large enough for the area to end at the far corner: 333 x 250 at 5,7 needs 338 x 257.
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, area.x + area.w, area.y + area.h,
                                                            24, SDL_PIXELFORMAT_RGB24);
    ShrinkInto(picture, reference, area);
    for (const Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ABGR8888,
                                SDL_PIXELFORMAT_BGRA8888}) {
      SDL_Surface* target = Make(area.x + area.w, area.y + area.h, format);
      ShrinkInto(picture, target, area);
      int differing = 0;
      for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
          // Compared by channel, as raw pixel values differ between layouts.
          const TColor a = PixelColor(target, x, y);
          const TColor b = PixelColor(reference, x, y);
          differing += a.R != b.R || a.G != b.G || a.B != b.B;
        }
      }
      EXPECT_EQ(differing, 0) << SDL_GetPixelFormatName(format) << " in " << area.w << "x"
                              << area.h;
      if (SDL_ISPIXELFORMAT_ALPHA(format)) {
        // SDL zeroes a new surface, so full alpha here was written by the shrink.
        EXPECT_EQ(ReadPixel(target, area.x, area.y) & target->format->Amask,
                  target->format->Amask)
            << "opaque";
      }
      SDL_FreeSurface(target);
    }
    SDL_FreeSurface(reference);
  }
  SDL_FreeSurface(picture);
}

// At half size every grid line still shows, one pixel wide, 20 pixels apart.
TEST(ShrinkTest, OnePixelLinesStayVisibleAndEvenlySpaced) {
  SDL_Surface* picture = Picture();
  SDL_Surface* half = Make(400, 300, SDL_PIXELFORMAT_XRGB8888);
  ShrinkInto(picture, half, {0, 0, 400, 300});
  // Row 150 spans picture rows 300 and 301, between the horizontal lines at 280 and 320. Column 20
  // spans picture columns 40 and 41: 200 mixed evenly with noise gives at least 100, noise alone
  // at most 63.
  for (int x = 0; x < 400; ++x) {
    const bool line = x % 20 == 0;
    EXPECT_EQ(PixelColor(half, x, 150).R >= 100, line) << "column " << x;
  }
  SDL_FreeSurface(half);
  SDL_FreeSurface(picture);
}

}  // namespace
