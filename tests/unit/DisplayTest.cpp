// Which pointer moves reach the display component's handler.
#include <SDL.h>

#include "TestSupport.h"
#include "platform/display/Display.h"

namespace {

class DisplayMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_.OnMouseMove = [this](TObject*, TShiftState, int x, int y) { seen_.push_back({x, y}); };
    display_.OnMouseRebase = [this](TObject*, int x, int y) { rebased_.push_back({x, y}); };
  }
  // A move as SDL reports it: how far from the last one it saw, in the window `windowId`.
  void Motion(int x, int y, Uint32 windowId = 0) {
    MotionBy(x, y, x - last_.first, y - last_.second, windowId);
  }
  // One SDL measured itself from a place of its own.
  void MotionBy(int x, int y, int xrel, int yrel, Uint32 windowId = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    last_ = {x, y};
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
  std::vector<std::pair<int, int>> rebased_;
  std::pair<int, int> last_{400, 300};  // where SDL saw the pointer last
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

// SDL makes a move up where the pointer crosses into a window, at a grab or
// a change of the screen: no distance from the last one, and a place clamped
// to the window. It says where the pointer is, and the next moves count from
// there.
TEST_F(DisplayMouseTest, AMoveWithNoDistanceFromTheLastIsWhereThePointerIsNotAMove) {
  Motion(400, 300);  // where SDL saw it last
  Motion(799, 0);
  Motion(799, 0);
  Motion(795, 0);
  EXPECT_EQ(seen_, (std::vector<std::pair<int, int>>{{799, 0}, {795, 0}}));
  EXPECT_EQ(rebased_, (std::vector<std::pair<int, int>>{{400, 300}, {799, 0}}));
}

// Where the place we had came from a stale answer (Xwayland's before the
// compositor gives it the pointer), SDL's shorter measure is the user's move.
TEST_F(DisplayMouseTest, AMoveIsNeverLongerThanSdlMeasuredIt) {
  Motion(100, 100);
  MotionBy(300, 100, 2, 0);
  Motion(310, 100);
  EXPECT_EQ(seen_, (std::vector<std::pair<int, int>>{{100, 100}, {300, 100}, {310, 100}}));
  EXPECT_EQ(rebased_, (std::vector<std::pair<int, int>>{{298, 100}}));
}

// A cover made anew leaves moves behind that SDL reported over the old one,
// in that window's coordinates.
TEST_F(DisplayMouseTest, AMoveReportedForAWindowNoLongerOursIsIgnored) {
  Motion(100, 100);
  Motion(10, 10, 7);
  Motion(102, 100);
  EXPECT_EQ(seen_, (std::vector<std::pair<int, int>>{{100, 100}, {102, 100}}));
  EXPECT_TRUE(rebased_.empty());
}

}  // namespace
