// The lines the build rendered are the face's own, so a saver that draws them
// without the font library shows what it would with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "platform/draw/BuiltInText.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Face.h"
#include "render/Frame.h"

namespace {

// Frees through SDL, so a surface is released even when a failed ASSERT returns from the test
// early.
struct TSurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using TSurfacePtr = std::unique_ptr<SDL_Surface, TSurfaceFree>;

// Holds only for surfaces of one byte a pixel. Rows are stepped by pitch, which may exceed the
// width: with a pitch of 12, (3, 2) is byte 27.
Uint8 Index(const SDL_Surface* surface, int x, int y) {
  return static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x];
}

TEST(FaceTest, EveryBuiltInLineIsTheFacesOwnInAnyInk) {
  // With no lines the loops would pass having compared nothing, so the test reports a skip
  // instead.
  if (BuiltInLines().empty()) GTEST_SKIP() << "this build renders every line with the face";
  for (const SDL_Color ink : {SDL_Color{220, 10, 10, 255}, SDL_Color{0, 0, 0, 255}}) {
    for (const TBuiltInLine& line : BuiltInLines()) {
      SCOPED_TRACE(line.text);
      const TSurfacePtr built(RenderLine(line.text, line.pixels, ink));
      const TSurfacePtr face(RenderLineFromFace(line.text, line.pixels, ink));
      ASSERT_EQ(built->format->format, SDL_PIXELFORMAT_INDEX8);
      // Equal sizes must come first: the loops below take their bounds from the face's surface and
      // read both.
      ASSERT_EQ(built->w, face->w);
      ASSERT_EQ(built->h, face->h);
      // Starts at 1 so that the check for 0 proves the call wrote it.
      Uint32 key = 1;
      ASSERT_EQ(SDL_GetColorKey(built.get(), &key), 0);
      EXPECT_EQ(key, 0u);
      const SDL_Color shown = built->format->palette->colors[1];
      EXPECT_EQ(std::tuple(shown.r, shown.g, shown.b, shown.a),
                std::tuple(ink.r, ink.g, ink.b, ink.a));
      int inked = 0;
      for (int y = 0; y < face->h; ++y) {
        for (int x = 0; x < face->w; ++x) {
          ASSERT_EQ(Index(built.get(), x, y), Index(face.get(), x, y)) << x << "," << y;
          // A sum above 0 means some pixel is not background, so two blank pictures cannot pass as
          // equal.
          inked += Index(face.get(), x, y);
        }
      }
      EXPECT_GT(inked, 0);
    }
  }
}

TEST(FaceTest, TheCreditLineIsBuiltIn) {
  if (BuiltInLines().empty()) GTEST_SKIP() << "this build renders every line with the face";
  const int pixels = FontPixelSize(kCreditPoints);
  bool found = false;
  for (const TBuiltInLine& line : BuiltInLines()) {
    // Text and pixel size must both match; the same words at another size do not count.
    found = found || (line.text == kCreditText && line.pixels == pixels);
  }
  EXPECT_TRUE(found) << "the frame's line would load the font library";
}

TEST(FaceTest, ALineThatIsNotBuiltInComesFromTheFace) {
  const TSurfacePtr line(RenderLine("Zorvane \xc3\xa9", 16, {255, 255, 255, 255}));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->format->format, SDL_PIXELFORMAT_INDEX8);
  EXPECT_GT(line->w, 40);
  EXPECT_GE(line->h, 16);
}

}  // namespace
