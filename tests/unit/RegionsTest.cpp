// Frames drawn only where they changed end with exactly the pixels of frames
// drawn whole, frame after frame, and draw less than the whole screen.
#include <cstring>
#include <random>

#include "TestSupport.h"
#include "platform/draw/DrawRecord.h"
#include "platform/draw/Regions.h"
#include "render/Frame.h"

namespace {

class RegionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    MakeAndPaintSprites();
    whole_.Surface()->SetRecording(false);
  }
  void TearDown() override { ResetProgramState(); }

  // The frame as the saver draws it, into the recording display, then the
  // same balls into the one drawn whole.
  void DrawBoth(bool settle, const bool collided[BallCount]) {
    ClearAndDrawGrid(regions_);
    for (int k = 0; k < BallCount; ++k) {
      if (settle) SettleBall(k, collided);
      DrawBall(regions_, k);
    }
    DrawCreditAndFlip(regions_);
    ClearAndDrawGrid(whole_);
    for (int k = 0; k < BallCount; ++k) DrawBall(whole_, k);
    DrawCreditAndFlip(whole_);
  }

  // Every pixel alike; and the share of the screen the frame changed.
  void ExpectAlike(int frame) {
    const SDL_Surface* a = regions_.Surface()->Picture();
    const SDL_Surface* b = whole_.Surface()->Picture();
    ASSERT_EQ(a->pitch, b->pitch);
    if (std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) != 0) {
      for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
          ASSERT_EQ(PixelColor(a, x, y), PixelColor(b, x, y))
              << "frame " << frame << " at " << x << "," << y;
        }
      }
    }
  }

  double ChangedShare() {
    std::vector<SDL_Rect> changed;
    if (!regions_.Surface()->TakeChanged(changed)) return 1.0;
    double area = 0;
    for (const SDL_Rect& r : changed) area += static_cast<double>(r.w) * r.h;
    return area / (800.0 * 600.0);
  }

  TDXDraw regions_{800, 600};
  TDXDraw whole_{800, 600};
};

TEST_F(RegionsTest, TheSaversOwnFramesMatchFullRedrawsPixelForPixel) {
  for (std::uint32_t seed : {1u, 7u, 42u, 20261216u}) {
    SCOPED_TRACE(seed);
    FixRandomSeed(seed);
    PlaceBalls();
    Randomize();
    double largest = 0;
    double total = 0;
    for (int frame = 0; frame < 600; ++frame) {
      bool collided[BallCount];
      MoveBalls(collided);
      CollideBalls(collided);
      DrawBoth(true, collided);
      const double share = ChangedShare();
      if (frame > 0) largest = std::max(largest, share);
      if (frame > 0) total += share;
      ExpectAlike(frame);
      if (HasFatalFailure()) return;
    }
    // Ten moving sprites' old and new boxes cover about a quarter of the
    // screen at most; the rectangles around them somewhat more.
    EXPECT_LT(total / 599, 0.35);
    EXPECT_LT(largest, 0.75);
  }
}

// Tables the saver never makes: balls off every edge, stacked, far away,
// changing colour or of no colour, jumping anywhere from one frame to the next.
TEST_F(RegionsTest, AnyBallTableMatchesFullRedrawsPixelForPixel) {
  struct Case {
    const char* name;
    int spread;       // positions from -spread to 800 + spread
    int jump;         // largest move a frame; 0: anywhere
    int colourEvery;  // a ball changes colour once in this many frames
  };
  for (const Case& c : {Case{"small moves, some off screen", 150, 9, 0},
                        Case{"jumps anywhere, colours changing", 300, 0, 5},
                        Case{"stacked in one place", 0, 2, 50}}) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(12345);
    const auto anywhere = [&](int size) {
      return std::uniform_int_distribution<int>(-c.spread, size + c.spread)(random);
    };
    for (int k = 0; k < BallCount; ++k) {
      SetBall(k, c.spread == 0 ? 300 : anywhere(800), c.spread == 0 ? 250 : anywhere(600), 0, 0,
              k % 4);  // 3 is no colour: nothing drawn
    }
    for (int frame = 0; frame < 400; ++frame) {
      for (int k = 0; k < BallCount; ++k) {
        if (c.jump == 0) {
          BallX[k] = anywhere(800);
          BallY[k] = anywhere(600);
        } else {
          std::uniform_int_distribution<int> step(-c.jump, c.jump);
          BallX[k] += step(random);
          BallY[k] += step(random);
        }
        if (c.colourEvery > 0 && random() % c.colourEvery == 0) BallColor[k] = random() % 4;
      }
      DrawBoth(false, nullptr);
      ExpectAlike(frame);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(RegionsTest, WhatCannotBeComparedIsDrawnWhole) {
  ParkBalls();
  DrawBoth(false, nullptr);
  EXPECT_EQ(ChangedShare(), 1.0) << "the first frame";
  DrawBoth(false, nullptr);
  EXPECT_EQ(ChangedShare(), 0.0) << "the same frame again changes nothing";

  // Someone wrote on the pixels: the next frame is drawn whole, and puts
  // those pixels right.
  SDL_Rect dot{5, 5, 3, 3};
  SDL_FillRect(regions_.Surface()->Pixels(), &dot, 0xffffff);
  DrawBoth(false, nullptr);
  EXPECT_EQ(ChangedShare(), 1.0);
  ExpectAlike(2);

  // A sprite repainted between frames is a different copy, though it lies
  // where it did.
  DrawBoth(false, nullptr);
  ChangedShare();
  RedSprite->Canvas().Pen.Color = RGB(0, 0, 255);
  RedSprite->Canvas().MoveTo(10, 50);
  RedSprite->Canvas().LineTo(90, 50);
  RedSprite->Canvas().Release();
  DrawBoth(false, nullptr);
  EXPECT_GT(ChangedShare(), 0.0);
  ExpectAlike(4);
}

// Each changed pixel is drawn once: the boxes become rectangles that cover
// their union and never overlap, including boxes that touch, nest, repeat or
// are empty; boxes apart stay apart.
TEST(SeparateTest, CoversTheUnionWithoutOverlap) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> at(0, 60);
  std::uniform_int_distribution<int> size(0, 25);
  for (int round = 0; round < 300; ++round) {
    std::vector<SDL_Rect> boxes;
    for (int k = 0, n = 1 + round % 20; k < n; ++k) {
      boxes.push_back({at(random), at(random), size(random), size(random)});
    }
    if (round % 7 == 0) boxes.push_back(boxes.front());  // the same box twice
    int union_[90][90] = {};
    for (const SDL_Rect& r : boxes) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) union_[y][x] = 1;
      }
    }
    int covered[90][90] = {};
    for (const SDL_Rect& r : Separate(boxes)) {
      ASSERT_GT(r.w, 0);
      ASSERT_GT(r.h, 0);
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) ++covered[y][x];
      }
    }
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 90; ++x) {
        ASSERT_LE(covered[y][x], 1) << "round " << round << " at " << x << "," << y;
        if (union_[y][x] == 1) {
          ASSERT_EQ(covered[y][x], 1) << "round " << round;
        }
      }
    }
  }
  const std::vector<SDL_Rect> apart = Separate({{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 30, 5, 5}});
  EXPECT_EQ(apart.size(), 3u) << "touching is not overlapping";
}

}  // namespace
