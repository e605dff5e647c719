// The canvas: lines, text, ring outlines, bitmaps and the drawing context.
#include <cmath>
#include <set>

#include "TestSupport.h"
#include "platform/base/Errors.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Surface.h"

namespace {

// Neither black, which Inked takes for empty, nor white, which the bitmap test makes transparent.
constexpr TColor kInk = RGB(40, 40, 40);

class CanvasTest : public ::testing::Test {
 protected:
  // Mutable so that the const helpers below can read the picture. It must stay declared before
  // canvas_, which is bound to this surface's canvas.
  mutable TDirectDrawSurface surface_{64, 48};
  TCanvas& canvas_ = surface_.Canvas();

  TColor At(int x, int y) const { return PixelColor(surface_.Picture(), x, y); }
  // Anything that is not black counts as ink, so a test has to start from a black surface and draw
  // in another colour.
  std::set<std::pair<int, int>> Inked() const {
    std::set<std::pair<int, int>> inked;
    for (int y = 0; y < surface_.Height(); ++y) {
      for (int x = 0; x < surface_.Width(); ++x) {
        if (At(x, y) != clBlack) inked.insert({x, y});
      }
    }
    return inked;
  }
};

TEST_F(CanvasTest, LinesLeaveOutTheirEndPointInEveryDirection) {
  struct Case {
    int x0, y0, x1, y1;
    std::set<std::pair<int, int>> pixels;
  };
  // The start is drawn and the end is not: (2, 5) to (6, 5) covers columns 2 to 5, and the reverse
  // covers 6 to 3. A line that ends where it starts draws nothing.
  for (const Case& c :
       {Case{2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        Case{6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        Case{3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}}, Case{3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
        Case{1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}}, Case{7, 7, 7, 7, {}}}) {
    surface_.Fill(0);
    canvas_.Pen.Color = kInk;
    canvas_.MoveTo(c.x0, c.y0);
    canvas_.LineTo(c.x1, c.y1);
    // Without this the next case's Fill would do nothing, as the surface is in use while the
    // canvas holds its context, and old pixels would remain.
    canvas_.Release();
    EXPECT_EQ(Inked(), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    // The pen still moves to the end point, though that pixel is left out, so a following line
    // begins there and fills it.
    EXPECT_EQ(canvas_.PenPos().x, c.x1);
    EXPECT_EQ(canvas_.PenPos().y, c.y1);
  }
}

TEST_F(CanvasTest, LinesAreClippedToTheSurface) {
  canvas_.Pen.Color = kInk;
  canvas_.MoveTo(-10, 3);
  canvas_.LineTo(100, 3);
  canvas_.MoveTo(-5, -5);
  canvas_.LineTo(70, 70);
  canvas_.Release();
  EXPECT_EQ(At(0, 3), kInk);
  EXPECT_EQ(At(63, 3), kInk);
  // Row 47 is the last of 48, so the clipped diagonal has to stay on its own course right to the
  // edge.
  EXPECT_EQ(At(47, 47), kInk);
}

TEST_F(CanvasTest, TextFillsItsCellsWithTheBrushAndDrawsGlyphsWithoutBlending) {
  // A third colour, neither brush nor font, marks the pixels that the text never touched; the loop
  // below skips them and measures the cell from the rest.
  surface_.Fill(MapColor(surface_.Pixels(), RGB(40, 40, 40)));
  canvas_.Brush.Color = clBlack;
  canvas_.Font.Color = RGB(220, 10, 10);
  canvas_.Font.Size = 8;
  canvas_.Font.Bold = true;
  canvas_.TextOut(2, 3, "www");
  canvas_.Release();
  int inkPixels = 0;
  int right = 0;
  int bottom = 0;
  for (int y = 0; y < surface_.Height(); ++y) {
    for (int x = 0; x < surface_.Width(); ++x) {
      const TColor c = At(x, y);
      if (c == RGB(40, 40, 40)) continue;
      // Any shade between the two colours would mean that glyph edges were blended.
      ASSERT_TRUE(c == clBlack || c == RGB(220, 10, 10)) << x << "," << y;
      EXPECT_GE(x, 2);
      EXPECT_GE(y, 3);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
      if (c != clBlack) ++inkPixels;
    }
  }
  EXPECT_GT(inkPixels, 20);
  // bottom is a row on the surface and the text starts at row 3, so the height is bottom - 3 + 1.
  // The lower limit is the pixel size of an 8-point font.
  EXPECT_GE(bottom - 3 + 1, 11) << "the cell is at least the 11-pixel character height";
  EXPECT_LE(bottom - 3 + 1, 16);
  EXPECT_GT(right - 2 + 1, 15) << "three bold w's";
  // The cell box is solid: its corners show the brush.
  EXPECT_EQ(At(2, 3), clBlack);
  EXPECT_EQ(At(2, bottom), clBlack);
}

// A point is 1/72 inch, so the size is points * 96 / 72, rounded to the nearest: 8 points give
// 10.67 and so 11, while 9 and 12 points come out even.
TEST(FontPixelSizeTest, EightPointsAreElevenPixelsAtNinetySixPixelsPerInch) {
  EXPECT_EQ(FontPixelSize(8), 11);
  EXPECT_EQ(FontPixelSize(9), 12);
  EXPECT_EQ(FontPixelSize(12), 16);
}

TEST_F(CanvasTest, ARingIsAnOutlineInThePenColourInsideItsBox) {
  canvas_.Brush.Style = TBrushStyle::Clear;
  canvas_.Pen.Width = 2;
  canvas_.Pen.Color = RGB(0, 0, 200);
  // The right and bottom edges of the box are exclusive, which is why 31 gives a last column of
  // 30. The two-pixel pen may spill one pixel past the box, hence the limits 9 and 31 below.
  canvas_.Ellipse(10, 10, 31, 31);  // columns and rows 10..30, radius 10 about (20, 20)
  canvas_.Release();
  for (const auto& [x, y] : Inked()) {
    EXPECT_EQ(At(x, y), RGB(0, 0, 200));
    EXPECT_GE(x, 9);
    EXPECT_LE(x, 31);
  }
  EXPECT_EQ(At(20, 20), clBlack) << "a clear brush leaves the inside alone";
  EXPECT_EQ(At(10, 20), RGB(0, 0, 200));
  EXPECT_EQ(At(30, 20), RGB(0, 0, 200));
  EXPECT_EQ(At(20, 10), RGB(0, 0, 200));
}

// A circle looks only at the pixels near its ring; what it draws must still be
// what the rule gives every pixel: inked where the pixel's centre lies less
// than half the pen's width from the circle through the centres of the box's
// outermost pixels, filled inside it. Rings of every size and pen, odd and
// even, in the open and cut by the surface's edges.
TEST_F(CanvasTest, ACircleDrawsWhatTheRuleGivesEveryPixel) {
  constexpr TColor kFill = RGB(0, 90, 0);
  int drawn = 0;
  for (const bool filled : {false, true}) {
    for (int pen = 1; pen <= 4; ++pen) {
      for (int size = 1; size <= 56; size += 3) {
        for (const SDL_Point at : {SDL_Point{4, 3}, SDL_Point{-size / 2, 20}, SDL_Point{40, -7}}) {
          surface_.Fill(0);
          canvas_.Brush.Style = filled ? TBrushStyle::Solid : TBrushStyle::Clear;
          canvas_.Brush.Color = kFill;
          canvas_.Pen.Width = pen;
          canvas_.Pen.Color = kInk;
          canvas_.Ellipse(at.x, at.y, at.x + size, at.y + size);
          canvas_.Release();
          const double centreX = at.x + (size - 1) / 2.0;
          const double centreY = at.y + (size - 1) / 2.0;
          const double radius = (size - 1) / 2.0;
          int wrong = 0;
          for (int y = 0; y < surface_.Height(); ++y) {
            for (int x = 0; x < surface_.Width(); ++x) {
              const double dx = x - centreX;
              const double dy = y - centreY;
              const double distance = std::sqrt(dx * dx + dy * dy) - radius;
              const TColor expected = std::abs(distance) < pen / 2.0 ? kInk
                                      : distance < 0 && filled       ? kFill
                                                                     : clBlack;
              if (At(x, y) != expected) ++wrong;
              if (At(x, y) != clBlack) ++drawn;
            }
          }
          EXPECT_EQ(wrong, 0) << "box " << size << " at " << at.x << "," << at.y << ", pen " << pen
                              << (filled ? ", filled" : "");
        }
      }
    }
  }
  EXPECT_GT(drawn, 0);
}

TEST_F(CanvasTest, ARefusedDrawingContextFailsTheFirstDrawingCall) {
  surface_.SetRefuseDrawingContext(true);
  try {
    // MoveTo draws nothing itself but already needs the context, so the refusal shows here and not
    // at a later LineTo.
    canvas_.MoveTo(0, 40);
    ADD_FAILURE() << "drawing without a context";
  } catch (const EPlatformError& error) {
    EXPECT_STREQ(error.what(), "Canvas does not allow drawing");
  }
  // The failed attempt must not leave the canvas believing that it has a context to give back.
  EXPECT_FALSE(canvas_.HoldsContext());
}

TEST_F(CanvasTest, TheContextIsHeldUntilReleaseAndSettingsOutliveIt) {
  canvas_.Pen.Color = kInk;
  canvas_.MoveTo(5, 6);
  // Setting the pen colour does not show whether a context is held; it is the MoveTo that takes it
  // and makes the surface busy.
  EXPECT_TRUE(surface_.InUse());
  surface_.Fill(MapColor(surface_.Pixels(), clWhite));  // waits: nothing happens
  EXPECT_EQ(At(0, 0), clBlack);
  canvas_.Release();
  canvas_.Release();  // nothing attached: nothing happens
  EXPECT_FALSE(surface_.InUse());
  EXPECT_EQ(canvas_.Pen.Color, kInk);
  EXPECT_EQ(canvas_.PenPos().x, 5);
  EXPECT_EQ(&surface_.Canvas(), &canvas_);
}

// In the screen's format and in 24 bits (drawn from a copy in the target's
// format, which must show every change of the bitmap's picture).
TEST_F(CanvasTest, ATransparentBitmapSkipsExactlyItsWhitePixelsAndIsClipped) {
  for (const TPixelFormat format : {TPixelFormat::Device, TPixelFormat::Bits24}) {
    SCOPED_TRACE(format == TPixelFormat::Device ? "device" : "24 bits");
    TBitmap bitmap;
    bitmap.SetWidth(4);
    bitmap.SetHeight(4);
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(clWhite);
    bitmap.SetPixelFormat(format);
    TCanvas& paint = bitmap.Canvas();
    paint.Pen.Color = RGB(254, 255, 255);  // one step from white: must show
    paint.MoveTo(0, 0);
    paint.LineTo(4, 0);
    paint.Release();
    surface_.Fill(MapColor(surface_.Pixels(), kInk));
    // At -1 the bitmap's column 0 is cut off and columns 1 to 3 land on 0 to 2; at 62 only columns
    // 0 and 1 fit, on 62 and 63.
    canvas_.Draw(-1, 10, bitmap);
    canvas_.Draw(62, 20, bitmap);
    canvas_.Release();
    EXPECT_EQ(At(0, 10), RGB(254, 255, 255));
    EXPECT_EQ(At(2, 10), RGB(254, 255, 255));
    // Row 1 of the bitmap was never painted, so it is still white, and the surface's ink shows
    // through.
    EXPECT_EQ(At(0, 11), kInk) << "white is skipped";
    EXPECT_EQ(At(63, 20), RGB(254, 255, 255));

    // Painted after the bitmap has been drawn once, so a converted copy kept from the first Draw
    // would be out of date and has to be renewed.
    paint.Pen.Color = RGB(1, 2, 3);
    paint.MoveTo(0, 1);
    paint.LineTo(4, 1);
    paint.Release();
    canvas_.Draw(-1, 10, bitmap);
    canvas_.Release();
    EXPECT_EQ(At(0, 11), RGB(1, 2, 3)) << "the bitmap's new picture";
    EXPECT_EQ(At(0, 12), kInk);
  }
}

}  // namespace

// The back buffer inside another surface's memory, as the display puts it in
// the window's framebuffer: a frame lands in that memory, and when the memory is
// replaced the back buffer follows it, black, with the canvas's settings kept.
class BackBufferInFramebufferTest : public ::testing::Test {
 protected:
  // Filled with white so that the black of a new back buffer stands out. The caller owns the
  // surface and frees it.
  static SDL_Surface* Framebuffer(Uint32 format = SDL_PIXELFORMAT_RGB888) {
    SDL_Surface* memory = SDL_CreateRGBSurfaceWithFormat(0, 10, 12, 32, format);
    SDL_FillRect(memory, nullptr, SDL_MapRGB(memory->format, 255, 255, 255));
    return memory;
  }
};

TEST_F(BackBufferInFramebufferTest, DrawsIntoItsAreaAndFollowsNewMemory) {
  SDL_Surface* first = Framebuffer();
  SDL_Surface* second = Framebuffer();
  // Columns 2 to 5 and rows 3 to 7 of the 10 by 12 framebuffer; the pixels checked below lie on
  // both sides of those edges.
  const SDL_Rect area{2, 3, 4, 5};
  {
    TDirectDrawSurface backBuffer(first, area);
    ASSERT_TRUE(backBuffer.Views(first));
    EXPECT_EQ(PixelColor(first, 2, 3), clBlack);  // black when made, inside its area only
    EXPECT_EQ(PixelColor(first, 5, 7), clBlack);
    EXPECT_EQ(PixelColor(first, 1, 3), clWhite);
    EXPECT_EQ(PixelColor(first, 6, 7), clWhite);
    TCanvas& canvas = backBuffer.Canvas();
    canvas.Pen.Color = kInk;
    // Canvas coordinates count from the area's corner, so (0, 0) is (2, 3) in the framebuffer and
    // the line covers columns 2 and 3.
    canvas.MoveTo(0, 0);
    canvas.LineTo(2, 0);
    canvas.Release();
    EXPECT_EQ(PixelColor(first, 2, 3), kInk);
    EXPECT_EQ(PixelColor(first, 3, 3), kInk);

    // The canvas object survives the change of memory, so references to it such as canvas stay
    // valid and keep the pen colour.
    backBuffer.Attach(second, area);
    EXPECT_TRUE(backBuffer.Views(second));
    EXPECT_FALSE(backBuffer.Views(first));
    EXPECT_EQ(PixelColor(second, 2, 3), clBlack);
    EXPECT_EQ(&backBuffer.Canvas(), &canvas);
    EXPECT_EQ(canvas.Pen.Color, kInk);
    // Row 4 is the last of the area and lands on framebuffer row 3 + 4 = 7.
    canvas.MoveTo(0, 4);
    canvas.LineTo(1, 4);
    canvas.Release();
    EXPECT_EQ(PixelColor(second, 2, 7), kInk);
    EXPECT_EQ(PixelColor(first, 2, 7), clBlack);  // the old memory is no longer drawn into
  }
  EXPECT_EQ(PixelColor(second, 2, 7), kInk);  // the memory outlives the back buffer over it
  SDL_FreeSurface(first);
  SDL_FreeSurface(second);
}

TEST_F(BackBufferInFramebufferTest, TakesMemoryOfItsOwnWhereTheAreaCannotLieInside) {
  SDL_Surface* fourBytes = Framebuffer();
  SDL_Surface* twoBytes = SDL_CreateRGBSurfaceWithFormat(0, 10, 12, 16, SDL_PIXELFORMAT_RGB565);
  struct Case {
    SDL_Surface* memory;
    SDL_Rect area;
  };
  // The first memory has two bytes a pixel instead of four. The others run over an edge: 8 + 4 is
  // more than 10 columns, 9 + 4 is more than 12 rows, and -1 starts outside.
  for (const Case& c : {Case{twoBytes, {0, 0, 4, 4}}, Case{fourBytes, {8, 0, 4, 4}},
                        Case{fourBytes, {0, 9, 4, 4}}, Case{fourBytes, {-1, 0, 4, 4}}}) {
    TDirectDrawSurface backBuffer(c.memory, c.area);
    EXPECT_FALSE(backBuffer.Views(c.memory));
    // The fallback keeps the size asked for, so drawing code need not know which kind of memory it
    // got.
    EXPECT_EQ(backBuffer.Width(), 4);
    EXPECT_EQ(backBuffer.Height(), 4);
    EXPECT_EQ(PixelColor(backBuffer.Pixels(), 3, 3), clBlack);
  }
  EXPECT_EQ(PixelColor(fourBytes, 9, 11), clWhite);  // left alone
  // Freed only after each back buffer over them has gone out of scope.
  SDL_FreeSurface(fourBytes);
  SDL_FreeSurface(twoBytes);
}
