// The three ball sprites.
#include <cmath>

#include "TestSupport.h"

namespace {

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // Has to follow the reset, which frees the sprites: the other way round, the tests would be
    // left without painted bitmaps.
    MakeAndPaintSprites();
  }
  void TearDown() override { ResetProgramState(); }
};

struct SpriteCase {
  const char* name;
  TBitmap* sprite;
  int channel;  // 0 red, 1 green, 2 blue
  // Sets the darkest value the channel reaches, 255 - 5 * rings: 0 for red's 51 rings, 5 for the
  // 50 of green and blue.
  int rings;
};

// The pointers are borrowed from the global sprites, so call this after SetUp and drop the list
// before TearDown frees them.
std::vector<SpriteCase> Sprites() {
  return {{"red", RedSprite.get(), 0, 51},
          {"green", GreenSprite.get(), 1, 50},
          {"blue", BlueSprite.get(), 2, 50}};
}

int ChannelValue(TColor c, int channel) { return channel == 0 ? c.R : channel == 1 ? c.G : c.B; }

TEST_F(SpritesTest, EveryPixelIsWhiteOrOneOfTheSpritesRingColours) {
  for (const SpriteCase& s : Sprites()) {
    SCOPED_TRACE(s.name);
    SDL_Surface* pixels = s.sprite->Surface();
    ASSERT_EQ(pixels->w, 102);
    ASSERT_EQ(pixels->h, 102);
    bool sawDarkest = false;
    for (int y = 0; y < 102; ++y) {
      for (int x = 0; x < 102; ++x) {
        const TColor c = PixelColor(pixels, x, y);
        if (c == clWhite) continue;
        const int value = ChannelValue(c, s.channel);
        // Channels are never negative, so the sum equals the one channel only when the other two
        // are 0.
        ASSERT_EQ(c.R + c.G + c.B, value) << x << "," << y << ": other channels must be 0";
        ASSERT_EQ(value % 5, 0) << x << "," << y;
        ASSERT_LE(value, 250);
        ASSERT_GE(value, 255 - 5 * s.rings);
        sawDarkest = sawDarkest || value == 255 - 5 * s.rings;
      }
    }
    EXPECT_TRUE(sawDarkest) << "the last ring shows";
    for (auto [x, y] : {std::pair{0, 0}, {101, 0}, {0, 101}, {101, 101}}) {
      EXPECT_EQ(PixelColor(pixels, x, y), clWhite) << x << "," << y;
    }
  }
}

// Red's 51st ring comes down to 0, which is black, while green and blue stop at 5.
TEST_F(SpritesTest, OnlyTheRedBallHasABlackRim) {
  for (const SpriteCase& s : Sprites()) {
    bool black = false;
    for (int y = 0; y < 102 && !black; ++y) {
      for (int x = 0; x < 102 && !black; ++x)
        black = PixelColor(s.sprite->Surface(), x, y) == clBlack;
    }
    EXPECT_EQ(black, s.channel == 0) << s.name;
  }
}

TEST_F(SpritesTest, TheDiscIsSolidAndLitFromTheUpperLeft) {
  for (const SpriteCase& s : Sprites()) {
    SDL_Surface* pixels = s.sprite->Surface();
    // The innermost ring is the brightest: 255 - 5 * 1 = 250.
    EXPECT_EQ(ChannelValue(PixelColor(pixels, 50, 50), s.channel), 250) << s.name;
    // Inside the outermost ring (about (58, 58), radius 41) nothing is left white.
    for (int y = 0; y < 102; ++y) {
      for (int x = 0; x < 102; ++x) {
        if (std::hypot(x - 58.0, y - 58.0) < 40.0) {
          ASSERT_NE(PixelColor(pixels, x, y), clWhite) << s.name << " hole at " << x << "," << y;
        }
      }
    }
    // Both points lie about equally far from (58, 58), some 32 and 31 pixels, so the difference
    // comes from the bright spot sitting off centre, not from distance to the rim.
    EXPECT_GT(ChannelValue(PixelColor(pixels, 35, 35), s.channel),
              ChannelValue(PixelColor(pixels, 80, 80), s.channel));
  }
}

TEST_F(SpritesTest, GreenIsHeldAtTwentyFourBitsAndTheOthersInTheScreenFormat) {
  EXPECT_EQ(GreenSprite->Surface()->format->format, SDL_PIXELFORMAT_RGB24);
  EXPECT_EQ(RedSprite->Surface()->format->format, ScreenPixelFormat());
  EXPECT_EQ(BlueSprite->Surface()->format->format, ScreenPixelFormat());
}

}  // namespace
