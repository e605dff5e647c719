// Start-up: the creation handler, the run mode from the command line, and the
// frame handler's preview skip.
#include "TestSupport.h"
#include "platform/framework/Cursor.h"

namespace {

// Starts the program's main form as the application would and checks the state that leaves behind.
// Start sets the command line and then creates the form, whose creation handler picks RunMode,
// builds the sprites, places the balls, hides the cursor and enables the timer. Errors raised on
// the way go to the reporter installed here, which collects them in reports_. All of this state is
// program-wide, hence the resets around each test and between cases.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    Application.SetErrorReporter([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override { ResetProgramState(); }

  // The arguments must be in place first, because the handler reads them while the form is being
  // created.
  void Start(std::vector<std::string> arguments) {
    SetCommandLine(std::move(arguments));
    Application.CreateForm(MForm);
  }

  std::vector<std::string> reports_;
};

struct ModeCase {
  std::vector<std::string> arguments;
  int runMode;
};

TEST_F(MainFormTest, TheNumberOfArgumentsDecidesTheRunMode) {
  // Only the count matters: one argument gives mode 1 whatever it says, and none or more than two
  // give mode 0. Two arguments mean a preview and have tests of their own.
  for (const ModeCase& c :
       {ModeCase{{}, 0}, ModeCase{{"/s"}, 1}, ModeCase{{"/c"}, 1}, ModeCase{{"anything at all"}, 1},
        ModeCase{{"/p", "1", "2"}, 0}, ModeCase{{"a", "b", "c", "d"}, 0}}) {
    ResetProgramState();
    // Installed again after the reset, so that an error in any case shows up in the final check.
    Application.SetErrorReporter([this](const std::string& text) { reports_.push_back(text); });
    Start(c.arguments);
    EXPECT_EQ(RunMode, c.runMode) << c.arguments.size() << " arguments";
    EXPECT_NE(MForm->MDXDraw, nullptr);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_TRUE(MForm->MDXTimer->Enabled());
    EXPECT_EQ(ShowCursor(true), 0) << "the cursor is hidden: the count went from 0 to -1";
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MainFormTest, APreviewRequestReleasesTheDisplayAndEndsByItself) {
  // Zero, a leading blank and hexadecimal text all convert, so none of these may be reported as an
  // error.
  for (const char* handle : {"12345", "0", " $7F"}) {
    ResetProgramState();
    Start({"/p", handle});
    EXPECT_EQ(RunMode, 2);
    EXPECT_EQ(MForm->MDXDraw, nullptr) << "the display must never be taken";
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(Application.ExitCode, 0);
    // The rest of start-up still ran: sprites built, balls placed, timer on.
    EXPECT_NE(RedSprite, nullptr);
    EXPECT_NE(BallX[0], 0);
    EXPECT_TRUE(MForm->MDXTimer->Enabled());
  }
}

TEST_F(MainFormTest, AHandleThatDoesNotConvertIsReportedAndEndsWithAFailureStatus) {
  struct Case {
    const char* handle;
    const char* report;
  };
  // The first three texts fail in the conversion. "-5" converts, but a negative number is out of
  // range for a handle, so it brings a different error. The reported text ends in a full stop that
  // the exception's own message does not have.
  for (const Case& c : {Case{"abc", "'abc' is not a valid integer value."},
                        Case{"", "'' is not a valid integer value."},
                        Case{"2147483648", "'2147483648' is not a valid integer value."},
                        Case{"-5", "Range check error."}}) {
    ResetProgramState();
    reports_.clear();
    Application.SetErrorReporter([this](const std::string& text) { reports_.push_back(text); });
    Start({"/p", c.handle});
    EXPECT_EQ(reports_, std::vector<std::string>{c.report});
    // A failed conversion still leaves the program in preview mode with no display, so it cannot
    // go on as a full-screen saver.
    EXPECT_EQ(RunMode, 2);
    EXPECT_EQ(MForm->MDXDraw, nullptr);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(Application.ExitCode, 1);
    // The rest of the creation handler was skipped.
    EXPECT_FALSE(MForm->MDXTimer->Enabled());
    EXPECT_EQ(ShowCursor(true), 1) << "the cursor was never hidden";
  }
}

TEST_F(MainFormTest, HideCursorAlwaysLowersTheCountAtLeastOnce) {
  EXPECT_EQ(ShowCursor(false), -1);
  EXPECT_EQ(ShowCursor(false), -2);
  HideCursor();
  EXPECT_EQ(ShowCursor(true), -2);  // it went to -3
  ResetCursorCount();
  HideCursor();
  EXPECT_EQ(ShowCursor(true), 0);  // from 0 to -1
}

TEST_F(MainFormTest, ATickInPreviewModeChangesNothing) {
  Start({"/p", "1"});
  double before[BallCount];
  for (int k = 0; k < BallCount; ++k) before[k] = BallX[k];
  // The tick is called directly, as an enabled timer would do, and must return before any ball
  // moves.
  MForm->MDXTimerTimer(MForm->MDXTimer.get(), 1);
  for (int k = 0; k < BallCount; ++k) EXPECT_EQ(BallX[k], before[k]);
  EXPECT_EQ(FrameCount, 0);
}

TEST_F(MainFormTest, StartUpResetsTheExitStateAndReseedsTheFrames) {
  // Stale values are set before Start, so the checks show that creation clears them and not merely
  // that they began at zero.
  FrameCount = 99;
  ExitArmed = true;
  Start({});
  EXPECT_EQ(FrameCount, 0);
  EXPECT_FALSE(ExitArmed);
}

TEST_F(MainFormTest, FormDestroyReleasesTheSprites) {
  Start({});
  // Without this check the null pointers below would prove nothing if the sprites had never been
  // built.
  ASSERT_NE(GreenSprite, nullptr);
  MForm->FormDestroy(MForm);
  EXPECT_EQ(RedSprite, nullptr);
  EXPECT_EQ(GreenSprite, nullptr);
  EXPECT_EQ(BlueSprite, nullptr);
}

}  // namespace
