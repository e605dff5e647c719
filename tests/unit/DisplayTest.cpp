// Which pointer moves reach the display component's handler.
#include <SDL.h>

#include "TestSupport.h"
#include "render/Display.h"

namespace {

class DisplayMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_.OnMouseMove = [this](TObject*, TShiftState, int x, int y) { seen_.push_back({x, y}); };
  }
  void Motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    display_.HandleEvent(event);
  }
  void Button(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    display_.HandleEvent(event);
  }

  TDXDraw display_{nullptr};  // Bounds 0, 0, 800, 600 on a form two rows taller
  std::vector<std::pair<int, int>> seen_;
};

TEST_F(DisplayMouseTest, MovesOverTheDisplayAreaAreSeenButNotInTheStripBelowIt) {
  Motion(0, 0);
  Motion(799, 599);
  Motion(400, 600);  // the form's own two rows
  Motion(400, 601);
  EXPECT_EQ(seen_, (std::vector<std::pair<int, int>>{{0, 0}, {799, 599}}));
}

TEST_F(DisplayMouseTest, AButtonPressedOverTheDisplayCapturesMovesUntilReleased) {
  Button(SDL_MOUSEBUTTONDOWN, 100, 100);
  Motion(-30, 700);  // outside, still held
  Button(SDL_MOUSEBUTTONUP, -30, 700);
  Motion(-40, 710);
  EXPECT_EQ(seen_, (std::vector<std::pair<int, int>>{{-30, 700}}));
}

TEST_F(DisplayMouseTest, AButtonPressedOutsideCapturesNothing) {
  Button(SDL_MOUSEBUTTONDOWN, 400, 601);
  Motion(400, 650);
  EXPECT_TRUE(seen_.empty());
}

}  // namespace
