// The application object: its error report, form creation and message loop.
#include <SDL.h>

#include "TestSupport.h"
#include "platform/base/Errors.h"
#include "platform/framework/Form.h"
#include "platform/framework/FrameTimer.h"

namespace {

// The last character decides: a full stop is added only if that character's code is above the one
// for '.', which is 46. An empty message has no last character and stays empty.
TEST(ErrorReportTextTest, AppendsAFullStopOnlyAfterACharacterSortingAfterIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // In ASCII ')' is 41 and '-' is 45, so those texts stay as they are, while '/' is 47, '5' is 53
  // and letters are higher still, so those gain the stop.
  for (const Case& c : {Case{"Range check error", "Range check error."},
                        Case{"Display mode cannot be changed (800x600 32bit)",
                             "Display mode cannot be changed (800x600 32bit)"},
                        Case{"Done.", "Done."}, Case{"", ""}, Case{"Size 5", "Size 5."},
                        Case{"dash-", "dash-"}, Case{"slash/", "slash/."}}) {
    EXPECT_EQ(ErrorReportText(c.message), c.shown) << c.message;
  }
}

// A form whose creation handler leaves a trace: steps holds 1 when the handler was entered and 2
// when it got past the point of failure.
class ProbeForm : public TForm {
 public:
  void Loaded() override {
    OnCreate = [this](TObject*) {
      referenceSetBeforeCreate = (created == this);
      steps.push_back(1);
      if (failInCreate) throw EPlatformError("Out of system resources");
      steps.push_back(2);
    };
  }
  // Static because CreateForm makes the object itself: a test has no form to set up beforehand,
  // and the handler compares this with the same variable that CreateForm fills.
  static inline ProbeForm* created = nullptr;
  static inline bool failInCreate = false;
  bool referenceSetBeforeCreate = false;
  std::vector<int> steps;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    Application.SetErrorReporter([this](const std::string& text) { reports_.push_back(text); });
  }
  // The statics outlive each fixture, so a failInCreate left set would make the next test's form
  // throw.
  void TearDown() override {
    ProbeForm::failInCreate = false;
    ProbeForm::created = nullptr;
    ResetProgramState();
  }
  std::vector<std::string> reports_;
};

TEST_F(ApplicationTest, CreateFormSetsTheReferenceBeforeTheCreationHandlerRuns) {
  Application.CreateForm(ProbeForm::created);
  ASSERT_NE(ProbeForm::created, nullptr);
  EXPECT_TRUE(ProbeForm::created->referenceSetBeforeCreate);
  EXPECT_EQ(ProbeForm::created->steps, (std::vector<int>{1, 2}));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ApplicationTest, AFailureInTheCreationHandlerIsReportedAndTheRestSkipped) {
  ProbeForm::failInCreate = true;
  Application.CreateForm(ProbeForm::created);
  // The exception does not undo the creation: the reference stays set and the form still becomes
  // the main form.
  ASSERT_NE(ProbeForm::created, nullptr);
  EXPECT_EQ(ProbeForm::created->steps, std::vector<int>{1});
  EXPECT_EQ(reports_, std::vector<std::string>{"Out of system resources."});
  EXPECT_EQ(Application.MainForm(), ProbeForm::created);
}

// The loop over SDL's event queue, without a display.
class LoopTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Each reading moves this made-up clock on by 10, the same as Interval, so ticks do not depend
    // on real time.
    timer_ = std::make_unique<TDXTimer>([this] { return now_ += 10; });
    timer_->Interval = 10;
    timer_->SetEnabled(true);
  }
  void TearDown() override {
    // The timer goes first because its clock callback uses this fixture; the rest is undone in the
    // reverse order of SetUp.
    timer_.reset();
    SDL_Quit();
    ApplicationTest::TearDown();
  }
  std::uint32_t now_ = 0;
  std::unique_ptr<TDXTimer> timer_;
};

// The quit request is an event in SDL's queue: a second Terminate (the
// user's key and a signal together) must not queue a second one.
TEST_F(LoopTest, TerminateTwicePostsOneQuitRequest) {
  Application.Terminate();
  Application.Terminate();
  EXPECT_TRUE(Application.Terminated());
  int requests = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // Only types from SDL_USEREVENT up are counted, so SDL's own events cannot upset the result.
    if (event.type >= SDL_USEREVENT) ++requests;
  }
  EXPECT_EQ(requests, 1);
}

TEST_F(LoopTest, NoTickRunsAfterTerminate) {
  int ticks = 0;
  timer_->OnTimer = [&](TObject*, int) {
    if (++ticks == 3) Application.Terminate();
  };
  Application.Run();
  EXPECT_EQ(ticks, 3);
}

TEST_F(LoopTest, AFailingTickIsReportedAndTheLoopGoesOn) {
  int ticks = 0;
  timer_->OnTimer = [&](TObject*, int) {
    // The count rises before the throw, so the failing tick is number 2, and ticks 3 and 4 prove
    // that the loop went on.
    if (++ticks == 2) throw EPlatformError("Canvas does not allow drawing");
    if (ticks == 4) Application.Terminate();
  };
  Application.Run();
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(reports_, std::vector<std::string>{"Canvas does not allow drawing."});
}

TEST_F(LoopTest, ASystemQuitRequestEndsTheLoopLikeTerminate) {
  int ticks = 0;
  timer_->OnTimer = [&](TObject*, int) {
    if (++ticks == 2) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;  // what SIGTERM, SIGINT and the window manager's close become
      SDL_PushEvent(&quit);
    }
  };
  Application.Run();
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(Application.Terminated());
}

}  // namespace
