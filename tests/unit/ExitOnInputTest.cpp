// Ending on user input: arming after ten frames, the pointer rule, the key rule.
#include <climits>

#include "TestSupport.h"

namespace {

// Drives the form's mouse and key handlers directly and checks when they end the application.
// CountFrame advances FrameCount and sets ExitArmed in the eleventh frame; until then input only
// updates LastMouseX and LastMouseY. These values are program-wide, so each test starts and
// finishes with ResetProgramState, and a test that needs a known pointer position moves there
// before arming.
class ExitOnInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    form_ = std::make_unique<TMForm>();
  }
  void TearDown() override {
    form_.reset();
    ResetProgramState();
  }
  void Move(int x, int y) { form_->MDXDrawMouseMove(form_.get(), TShiftState::None, x, y); }
  void Key() {
    char32_t key = U'a';
    form_->FormKeyPress(form_.get(), key);
  }
  // Eleven calls, because ten frames still leave ExitArmed false.
  void Arm() {
    for (int frame = 0; frame < 11; ++frame) CountFrame();
  }
  std::unique_ptr<TMForm> form_;
};

TEST_F(ExitOnInputTest, ArmsInTheEleventhFrame) {
  for (int frame = 1; frame <= 10; ++frame) CountFrame();
  EXPECT_FALSE(ExitArmed);
  CountFrame();
  EXPECT_TRUE(ExitArmed);
  EXPECT_EQ(FrameCount, 11);
}

TEST_F(ExitOnInputTest, TheCountStopsAtItsLimitAndStaysArmed) {
  // The first call reaches INT32_MAX; without the limit the second would overflow a signed
  // integer.
  FrameCount = INT32_MAX - 1;
  CountFrame();
  CountFrame();
  EXPECT_EQ(FrameCount, INT32_MAX);
  EXPECT_TRUE(ExitArmed);
}

TEST_F(ExitOnInputTest, InputBeforeArmingIsIgnoredButThePointerIsTracked) {
  Move(300, 200);
  Key();
  CountFrame();
  Move(500, 400);
  EXPECT_FALSE(Application.Terminated());
  EXPECT_EQ(LastMouseX, 500);
  EXPECT_EQ(LastMouseY, 400);
}

TEST_F(ExitOnInputTest, APointerMoveEndsTheSaverOnlyWhenMoreThanFourPixels) {
  struct Case {
    int dx, dy;
    bool ends;
  };
  // The distance is |dx| + |dy| and must exceed 4: (3, 2) gives 5 and ends the saver, while (4, 0)
  // gives 4 and does not.
  for (const Case& c : {Case{3, 1, false}, Case{3, 2, true}, Case{4, 0, false}, Case{0, -4, false},
                        Case{-5, 0, true}, Case{-2, -3, true}, Case{0, 0, false}}) {
    ResetProgramState();
    form_ = std::make_unique<TMForm>();
    Move(100, 100);
    Arm();
    Move(100 + c.dx, 100 + c.dy);
    EXPECT_EQ(Application.Terminated(), c.ends) << c.dx << "," << c.dy;
    EXPECT_EQ(LastMouseX, 100 + c.dx);  // recorded whatever happened
  }
}

TEST_F(ExitOnInputTest, TheFirstMoveAfterArmingIsMeasuredFromTheOriginWhenNoneCameBefore) {
  Arm();
  // The last position is still (0, 0) after the reset, so this move counts as 3 + 2 = 5.
  Move(3, 2);
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(ExitOnInputTest, ManySmallMovesNeverEndTheSaver) {
  Move(0, 0);
  Arm();
  // Each step is 2 + 2 = 4 from the one before, since every move becomes the new reference; the
  // total distance does not matter.
  for (int step = 1; step <= 200; ++step) Move(2 * step, 2 * step);
  EXPECT_FALSE(Application.Terminated());
}

TEST_F(ExitOnInputTest, ACharacterEndsTheSaverOnceArmed) {
  Key();
  EXPECT_FALSE(Application.Terminated());
  Arm();
  Key();
  EXPECT_TRUE(Application.Terminated());
  Key();  // a second request changes nothing
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(ExitOnInputTest, APreviewNeverArms) {
  SetCommandLine(std::vector<std::string>{"/p", "5"});
  RunMode = 2;
  // In run mode 2 the frame handler leaves before counting, so the exit is never armed.
  for (int frame = 0; frame < 20; ++frame) form_->MDXTimerTimer(form_.get(), 1);
  EXPECT_EQ(FrameCount, 0);
  Key();
  Move(400, 400);
  EXPECT_FALSE(Application.Terminated());
}

}  // namespace
