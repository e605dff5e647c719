// Showing the picture in a window of another size: a host's small preview
// pane, a monitor larger than the mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/draw/Graphics.h"
#include "platform/draw/Scaler.h"

namespace {

SDL_Surface* Make(int w, int h, Uint32 format) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  return surface;
}

// A frame's worth of detail: dark noise, and 1-pixel grid lines every 40 pixels.
SDL_Surface* Picture() {
  SDL_Surface* picture = Make(800, 600, SDL_PIXELFORMAT_XRGB8888);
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

int Differing(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& area) {
  int differing = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      differing += !(PixelColor(a, x, y) == PixelColor(b, x, y));
    }
  }
  return differing;
}

const SDL_Rect kAreas[] = {
    {0, 0, 800, 600},   // the mode's own size
    {0, 0, 400, 300},   // XScreenSaver's preview pane
    {5, 7, 333, 250},   // an odd size, off the origin
    {1, 1, 17, 3},      // tiny
    {0, 0, 1024, 768},  // a larger monitor
    {240, 0, 1440, 1080},
};

TEST(ScalerTest, FitKeepsTheShapeAndCentres) {
  struct Case {
    int w, h;
    SDL_Rect fit;
  };
  for (const Case& c :
       {Case{800, 600, {0, 0, 800, 600}}, Case{1024, 768, {0, 0, 1024, 768}},
        Case{1920, 1080, {240, 0, 1440, 1080}}, Case{1280, 1024, {0, 32, 1280, 960}},
        Case{400, 300, {0, 0, 400, 300}}, Case{3, 1, {1, 0, 1, 1}}}) {
    const SDL_Rect fit = TPictureScaler::Fit(800, 600, c.w, c.h);
    EXPECT_TRUE(SDL_RectEquals(&fit, &c.fit))
        << c.w << "x" << c.h << ": " << fit.x << "," << fit.y << " " << fit.w << "x" << fit.h;
  }
}

// At 1:1 every pixel is the picture's own.
TEST(ScalerTest, TheModesOwnSizeCopiesExactly) {
  SDL_Surface* picture = Picture();
  SDL_Surface* target = Make(800, 600, SDL_PIXELFORMAT_XRGB8888);
  TPictureScaler scaler;
  scaler.Update(picture, target, {0, 0, 800, 600}, true);
  EXPECT_EQ(Differing(picture, target, {0, 0, 800, 600}), 0);
  SDL_FreeSurface(target);
  SDL_FreeSurface(picture);
}

// Every 32-bit layout of the window shows the same colours.
TEST(ScalerTest, EveryPixelLayoutShowsTheSameColours) {
  SDL_Surface* picture = Picture();
  for (const SDL_Rect& area : kAreas) {
    SDL_Surface* reference = Make(area.x + area.w, area.y + area.h, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler referenceScaler;
    referenceScaler.Update(picture, reference, area, true);
    for (const Uint32 format :
         {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGRA8888}) {
      SDL_Surface* target = Make(area.x + area.w, area.y + area.h, format);
      TPictureScaler scaler;
      const auto& changed = scaler.Update(picture, target, area, true);
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_TRUE(SDL_RectEquals(&changed[0], &area));
      EXPECT_EQ(Differing(target, reference, area), 0)
          << SDL_GetPixelFormatName(format) << " in " << area.w << "x" << area.h;
      if (SDL_ISPIXELFORMAT_ALPHA(format)) {
        EXPECT_EQ(ReadPixel(target, area.x, area.y) & target->format->Amask, target->format->Amask)
            << "opaque";
      }
      SDL_FreeSurface(target);
    }
    SDL_FreeSurface(reference);
  }
  SDL_FreeSurface(picture);
}

// Every grid line shows at every scale, where the scale puts it: its
// brightness is centred on the line's own place, and it stands out of the
// darker detail around it (32 on average) by a good part of what a line
// covering its pixels would add.
TEST(ScalerTest, OnePixelLinesStayVisibleAndEvenlySpaced) {
  SDL_Surface* picture = Picture();
  for (const int width : {400, 333, 1024, 1440, 1600}) {
    const int height = width * 3 / 4;
    SDL_Surface* target = Make(width, height, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler scaler;
    scaler.Update(picture, target, {0, 0, width, height}, true);
    const double scale = width / 800.0;
    const int row = static_cast<int>(20 * scale);  // between two horizontal lines
    for (int line = 40; line < 800; line += 40) {
      const double centre = (line + 0.5) * scale;
      double sum = 0;
      double weighted = 0;
      int brightest = 0;
      for (int x = static_cast<int>(centre - 10 * scale); x <= centre + 10 * scale; ++x) {
        const int r = PixelColor(target, x, row).R;
        const double excess = std::max(0, r - 64);  // above the noise
        sum += excess;
        weighted += excess * (x + 0.5);
        brightest = std::max(brightest, r);
      }
      ASSERT_GT(sum, 0) << "line " << line << " at " << width;
      EXPECT_NEAR(weighted / sum, centre, 0.5) << "line " << line << " at " << width;
      EXPECT_GE(brightest - 32, 0.4 * std::min(1.0, scale) * (200 - 32))
          << "line " << line << " at " << width;
    }
    SDL_FreeSurface(target);
  }
  SDL_FreeSurface(picture);
}

// After a small change only its neighbourhood is scaled again, and the window
// then shows exactly what scaling the whole new picture shows.
TEST(ScalerTest, OnlyWhatChangedIsScaledAgain) {
  for (const SDL_Rect& area : kAreas) {
    SDL_Surface* picture = Picture();
    SDL_Surface* target = Make(area.x + area.w, area.y + area.h, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler scaler;
    scaler.Update(picture, target, area, true);
    EXPECT_TRUE(scaler.Update(picture, target, area, false).empty()) << "nothing changed";

    const SDL_Rect ball{300, 200, 40, 40};
    SDL_FillRect(picture, &ball, MapColor(picture, RGB(255, 0, 0)));
    WritePixel(picture, 799, 599, MapColor(picture, clWhite));  // the last corner
    long long written = 0;
    for (const SDL_Rect& rect : scaler.Update(picture, target, area, false)) {
      SDL_Rect inside;
      EXPECT_TRUE(SDL_IntersectRect(&rect, &area, &inside) && SDL_RectEquals(&rect, &inside));
      written += static_cast<long long>(rect.w) * rect.h;
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<long long>(area.w) * area.h / 4 + 64) << area.w;

    SDL_Surface* whole = Make(area.x + area.w, area.y + area.h, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler fresh;
    fresh.Update(picture, whole, area, true);
    EXPECT_EQ(Differing(target, whole, area), 0) << area.w << "x" << area.h;
    SDL_FreeSurface(whole);
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
  }
}

// Told what changed, the scaler scales that and reads nothing else: a change
// it is not told of stays off the screen until an update that compares, which
// then scales everything.
TEST(ScalerTest, WhatItIsToldChangedIsScaledAgain) {
  for (const SDL_Rect& area : kAreas) {
    SDL_Surface* picture = Picture();
    SDL_Surface* target = Make(area.x + area.w, area.y + area.h, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler scaler;
    scaler.Update(picture, target, area, true);

    const SDL_Rect ball{300, 200, 40, 40};
    SDL_FillRect(picture, &ball, MapColor(picture, RGB(255, 0, 0)));
    const SDL_Rect untold{0, 0, 8, 8};
    SDL_FillRect(picture, &untold, MapColor(picture, RGB(0, 255, 0)));
    const std::vector<SDL_Rect> known{ball, {790, 590, 20, 20}};  // partly outside: clipped
    for (const SDL_Rect& rect : scaler.Update(picture, target, area, false, &known)) {
      SDL_Rect inside;
      EXPECT_TRUE(SDL_IntersectRect(&rect, &area, &inside) && SDL_RectEquals(&rect, &inside));
    }
    SDL_Surface* whole = Make(area.x + area.w, area.y + area.h, SDL_PIXELFORMAT_XRGB8888);
    TPictureScaler fresh;
    fresh.Update(picture, whole, area, true);
    const SDL_Rect corner{area.x, area.y, std::max(1, area.w / 100), std::max(1, area.h / 100)};
    const SDL_Rect middle{area.x + area.w * 320 / 800, area.y + area.h * 220 / 600, 1, 1};
    EXPECT_EQ(Differing(target, whole, middle), 0) << "the ball, told of";
    EXPECT_GT(Differing(target, whole, corner), 0) << "the corner, not told of";

    scaler.Update(picture, target, area, false);
    EXPECT_EQ(Differing(target, whole, area), 0) << area.w << "x" << area.h;
    SDL_FreeSurface(whole);
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
  }
}

}  // namespace
