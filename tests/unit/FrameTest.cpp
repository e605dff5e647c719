// Frame composition on an offscreen back buffer, through the saver's own frame handler.
#include <cstring>

#include "TestSupport.h"
#include "platform/base/Errors.h"
#include "render/Frame.h"

namespace {

// Composes frames into an 800 by 600 back buffer and reads pixels back to check the grid, the
// balls, the credit line and their stacking. Compose repeats only the drawing steps of a frame,
// while MDXTimerTimer runs the whole handler with motion, collisions and settling. The balls live
// in program-wide arrays, so each test places them before it draws, and two frames are compared
// byte by byte through Snapshot.
constexpr TColor kGrid = RGB(40, 40, 40);
constexpr TColor kCreditInk = RGB(220, 10, 10);

class FrameTest : public ::testing::Test {
 protected:
  // The sprites are painted before anything can draw them. MForm points at a member of the fixture
  // here, so TearDown has to clear it before that member is destroyed.
  void SetUp() override {
    ResetProgramState();
    MakeAndPaintSprites();
    form_.MDXDraw = std::make_unique<TDXDraw>(800, 600);
    MForm = &form_;
    // All ten balls stacked out of the way, moving nowhere unless a test says so.
    for (int k = 0; k < BallCount; ++k) SetBall(k, 300 + 10 * k, 250, 0, 0, k % 3);
  }
  void TearDown() override {
    MForm = nullptr;
    ResetProgramState();
  }

  // Steps D, the ten draws and F, without motion.
  void Compose() {
    // The order decides what covers what: the grid lies under the balls, a higher ball index
    // covers a lower one, and the credit comes last.
    ClearAndDrawGrid(*form_.MDXDraw);
    for (int k = 0; k < BallCount; ++k) DrawBall(*form_.MDXDraw, k);
    DrawCreditAndFlip(*form_.MDXDraw);
  }
  TColor At(int x, int y) const { return PixelColor(BackBuffer(), x, y); }
  SDL_Surface* BackBuffer() const { return form_.MDXDraw->Surface()->Pixels(); }
  // Copies whole rows by pitch, so any padding at the end of a row is compared as well.
  std::vector<std::uint8_t> Snapshot() const {
    const SDL_Surface* s = BackBuffer();
    const auto* p = static_cast<const std::uint8_t*>(s->pixels);
    return {p, p + s->pitch * s->h};
  }
  void Place(int k, double x, double y, int color) { SetBall(k, x, y, 0, 0, color); }
  void ParkAllButOne() {
    for (int k = 1; k < BallCount; ++k) Place(k, 300, 250, 1);
  }

  TMForm form_;
};

TEST_F(FrameTest, TheGridHasLinesEveryFortyPixelsButNoneAtRowOrColumnZero) {
  Compose();
  struct Case {
    int x, y;
    TColor colour;
  };
  // Lines start at 40 and end at column 760 and row 560. Pixel (40, 0) is still grid coloured
  // because the vertical lines reach up to row zero.
  for (const Case& c :
       {Case{0, 0, clBlack}, Case{39, 39, clBlack}, Case{799, 599, clBlack}, Case{40, 0, kGrid},
        Case{0, 40, kGrid}, Case{40, 40, kGrid}, Case{760, 10, kGrid}, Case{10, 560, kGrid},
        Case{799, 560, kGrid}, Case{41, 41, clBlack}, Case{10, 599, clBlack}}) {
    EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
  }
}

TEST_F(FrameTest, ASpriteIsDrawnAtTheFloorOfThePositionAndClippedAtBothEdges) {
  struct Case {
    double x;
    int left;
  };
  // -0.5 must give column -1; cutting off the fraction would give 0. Columns outside 0 to 799 are
  // skipped below, as the buffer has no pixel for them.
  for (const Case& c : {Case{-0.5, -1}, Case{710.9, 710}, Case{3.9, 3}}) {
    ParkAllButOne();
    Place(0, c.x, 10, 0);
    Place(1, 300, 400, 1);  // the parked balls sit away from row 10..111
    for (int k = 2; k < BallCount; ++k) Place(k, 300, 400, 1);
    Compose();
    for (int sy = 0; sy < kSpriteSize; sy += 3) {
      for (int sx = 0; sx < kSpriteSize; ++sx) {
        const int x = c.left + sx;
        const int y = 10 + sy;
        if (x < 0 || x >= 800) continue;
        const TColor s = BitmapPixel(*RedSprite, sx, sy);
        // White in a sprite is its transparent colour.
        if (s == clWhite) {
          // The background shows through: grid or black, never white.
          const TColor b = At(x, y);
          ASSERT_TRUE(b == clBlack || b == kGrid) << x << "," << y;
        } else {
          ASSERT_EQ(At(x, y), s) << "x " << c.x << " sprite " << sx << "," << sy;
        }
      }
    }
  }
}

TEST_F(FrameTest, TheBallWithTheHigherIndexLiesOnTop) {
  ParkAllButOne();
  for (int k = 1; k < BallCount; ++k) Place(k, 600, 400, 1);
  // Pixel (160, 160) is (60, 60) within ball 3 and (50, 50) within ball 7.
  Place(3, 100, 100, 0);
  Place(7, 110, 110, 2);
  Compose();
  // Both sprites are solid around (160, 160): ball 7 (blue) shows.
  EXPECT_EQ(At(160, 160).B, BitmapPixel(*BlueSprite, 50, 50).B);
  EXPECT_EQ(At(160, 160).R, 0);
}

TEST_F(FrameTest, TheCreditBoxIsBlackBehindItsTextEvenOverABallAndAGridLine) {
  for (int k = 0; k < BallCount; ++k) Place(k, 660, 520, 0);  // under the credit line
  Compose();
  int ink = 0;
  for (int y = 582; y <= 588; ++y) {
    // Grid columns 720 and 760 cross this range and the balls reach into it, so another colour
    // would mean that the box was not filled before the text.
    for (int x = 692; x <= 780; ++x) {
      const TColor c = At(x, y);
      ASSERT_TRUE(c == clBlack || c == kCreditInk) << x << "," << y;
      ink += c == kCreditInk;
    }
  }
  // An entirely black box would pass the loop above, so some text must be there too.
  EXPECT_GT(ink, 40);
}

TEST_F(FrameTest, TheFirstFrameLooksLikeALaterOneWithTheSameBalls) {
  Compose();
  const auto first = Snapshot();
  form_.MDXDraw->Surface()->Canvas().Brush.Color = clWhite;  // a stray setting between frames
  form_.MDXDraw->Surface()->Canvas().Font.Color = kGrid;
  Compose();
  EXPECT_TRUE(first == Snapshot());
}

TEST_F(FrameTest, ARefusedCanvasSkipsTheRestOfTheFrameAndTheNextFrameIsWhole) {
  Place(0, 300, 300, 0);
  BallVX[0] = 4;
  Place(1, 318, 300, 1);
  BallVX[1] = -4;
  Place(2, 500, 100, 2);  // at rest: its settle would draw a velocity
  for (int k = 3; k < BallCount; ++k) SetBall(k, 40 + 70 * k, 500, 1, 0, 0);
  form_.MDXDraw->Surface()->SetRefuseDrawingContext(true);
  const auto before = Snapshot();
  // Balls 0 and 1 close in on each other and collide in the motion step, which comes before the
  // canvas is requested. Ball 0 has therefore moved to 300 + 4 = 304 and turned to -4 when the
  // exception leaves the handler, and the settle after the drawing is never reached.
  EXPECT_THROW(form_.MDXTimerTimer(&form_, 1), EPlatformError);
  EXPECT_TRUE(before == Snapshot()) << "nothing was drawn";
  EXPECT_EQ(BallX[0], 304) << "the collided ball kept its move: no settle ran";
  EXPECT_EQ(BallVX[0], -4);
  EXPECT_EQ(BallVX[2], 0);
  EXPECT_EQ(BallVY[2], 0);
  EXPECT_FALSE(form_.MDXDraw->Surface()->InUse());

  form_.MDXDraw->Surface()->SetRefuseDrawingContext(false);
  form_.MDXTimerTimer(&form_, 1);
  const auto drawn = Snapshot();
  // Compose moves nothing, so equal bytes mean the handler drew a whole frame from the table it
  // left behind.
  Compose();  // the same table composed afresh
  EXPECT_TRUE(drawn == Snapshot());
  EXPECT_EQ(At(40, 0), kGrid);
}

TEST_F(FrameTest, WithoutABackBufferAFrameDrawsNothingButStillSettles) {
  form_.MDXDraw = std::make_unique<TDXDraw>(nullptr);
  ASSERT_EQ(form_.MDXDraw->Surface(), nullptr);
  Place(0, 100, 100, 0);  // at rest
  // Ball 0 takes the first two draws, vx before vy, and each is lowered by 9: 0 becomes -9 and 17
  // becomes 8. Further draws return 5.
  ScriptedDraws draws({0, 17}, 5);
  form_.MDXTimerTimer(&form_, 1);
  EXPECT_EQ(BallVX[0], -9);
  EXPECT_EQ(BallVY[0], 8);
  EXPECT_EQ(FrameCount, 1);
}

}  // namespace
