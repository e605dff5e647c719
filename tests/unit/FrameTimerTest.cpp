// The frame timer's tick rule, driven by a fake 32-bit millisecond clock.
#include <cstdint>
#include <vector>

#include "TestSupport.h"
#include "platform/framework/FrameTimer.h"

namespace {

// Runs the timer on a clock the test sets by hand: the timer reads now_ through a callback, and
// each OnTimer call stores its lag in lags_. Enabling the timer, a tick and a return to the active
// state each set a new reference time, from which the next 10 ms interval is measured. now_ must
// therefore be set before the call that takes the reference.
class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    timer_ = std::make_unique<TDXTimer>([this] { return now_; });
    timer_->Interval = 10;
    timer_->ActiveOnly = true;
    timer_->OnTimer = [this](TObject*, int lag) { lags_.push_back(lag); };
  }
  void TearDown() override {
    timer_.reset();
    ResetProgramState();
  }

  // Idle returns the milliseconds until the next tick is due, or -1 while the timer is disabled or
  // paused.
  int IdleAt(std::uint32_t time) {
    now_ = time;
    return timer_->Idle();
  }

  std::uint32_t now_ = 1000;
  std::unique_ptr<TDXTimer> timer_;
  std::vector<int> lags_;
};

TEST_F(FrameTimerTest, DoesNotTickUntilEnabled) {
  EXPECT_EQ(IdleAt(5000), -1);
  EXPECT_TRUE(lags_.empty());
}

TEST_F(FrameTimerTest, TicksOncePerIntervalAndSaysWhenTheNextIsDue) {
  timer_->SetEnabled(true);  // reference 1000
  EXPECT_EQ(IdleAt(1003), 7);
  EXPECT_EQ(IdleAt(1009), 1);
  EXPECT_TRUE(lags_.empty());
  EXPECT_EQ(IdleAt(1010), 10);
  EXPECT_EQ(lags_, std::vector<int>{1});
  EXPECT_EQ(IdleAt(1019), 1);
  EXPECT_EQ(lags_.size(), 1u);
}

TEST_F(FrameTimerTest, ALateTickIsOneFrameAndLostTimeIsNotMadeUp) {
  timer_->SetEnabled(true);
  IdleAt(1035);
  // 35 ms hold three whole intervals, yet the handler is called once, with a lag of 3.
  EXPECT_EQ(lags_, std::vector<int>{3});
  IdleAt(1044);  // measured from 1035, not from 1030
  EXPECT_EQ(lags_.size(), 1u);
  IdleAt(1045);
  EXPECT_EQ(lags_, (std::vector<int>{3, 1}));
}

TEST_F(FrameTimerTest, CountsAcrossTheWrapOfTheClock) {
  // Six milliseconds before the clock wraps to zero, so time 3 is 6 + 3 = 9 ms later.
  now_ = 0xFFFFFFFAu;
  timer_->SetEnabled(true);
  EXPECT_EQ(IdleAt(0x00000003u), 1);  // 9 ms later
  EXPECT_TRUE(lags_.empty());
  IdleAt(0x00000004u);
  EXPECT_EQ(lags_, std::vector<int>{1});
}

TEST_F(FrameTimerTest, PausesWhileInactiveAndResumesFromAFreshReference) {
  timer_->SetEnabled(true);
  IdleAt(1010);
  Application.SetActive(false);
  EXPECT_EQ(IdleAt(5000), -1);
  EXPECT_EQ(lags_.size(), 1u);
  // The new reference is 9000, so the long pause yields no tick and the next one is due at 9010.
  now_ = 9000;
  Application.SetActive(true);
  EXPECT_EQ(IdleAt(9009), 1);
  EXPECT_EQ(lags_.size(), 1u);
  IdleAt(9010);
  EXPECT_EQ(lags_, (std::vector<int>{1, 1}));
}

TEST_F(FrameTimerTest, StartedWhileInactiveBeginsAtTheNextActivation) {
  Application.SetActive(false);
  timer_->SetEnabled(true);
  EXPECT_EQ(IdleAt(2000), -1);
  now_ = 3000;
  Application.SetActive(true);
  IdleAt(3005);
  EXPECT_TRUE(lags_.empty());
  IdleAt(3010);
  EXPECT_EQ(lags_.size(), 1u);
}

}  // namespace
