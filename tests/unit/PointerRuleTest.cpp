// Moves held back where the system moves the pointer for a change of the
// monitors before that change shows: passed on in order once due, dropped when
// the change shows first.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/PointerRule.h"

namespace {

// A screen held by a hold that holds moves back `heldBackMs` and reports a
// change of the monitors when `changed` is set.
class TTestHold final : public TScreenHold {
 public:
  explicit TTestHold(int holdBackMs) : heldBackMs(holdBackMs) {}
  bool FollowMonitorChange() override { return changed; }
  int MovesHeldBackMs() const override { return heldBackMs; }
  bool CoversScreen() const override { return true; }
  int heldBackMs;
  bool changed = false;
};

// Held back longer than any stall of a loaded machine between two lines.
constexpr int kLong = 60000;

SDL_Event Motion(int x, int y, int xrel, int yrel) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = 0;  // no window in these tests: ours has id 0 too
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}

struct TSeen {
  char what;  // 'm' a move, 'r' a rebase
  int x;
  int y;
  bool operator==(const TSeen&) const = default;
};

class PointerRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rule_.OnMove = [this](int x, int y) { seen_.push_back({'m', x, y}); };
    rule_.OnRebase = [this](int x, int y) { seen_.push_back({'r', x, y}); };
  }
  void Read(const SDL_Event& event, TScreenHold& hold) {
    rule_.HandleEvent(event, nullptr, {0, 0, 800, 600}, &hold);
  }
  static void WaitPast(Uint64 ms) {
    const Uint64 until = SDL_GetTicks64() + ms + 1;
    while (SDL_GetTicks64() <= until) SDL_Delay(1);
  }
  TPointerRule rule_;
  std::vector<TSeen> seen_;
};

TEST_F(PointerRuleTest, WithoutHoldingBackAMoveIsPassedOnAsRead) {
  TTestHold hold(0);
  Read(Motion(110, 100, 10, 0), hold);
  // Measured from where SDL saw it last (the rule's shorter measure).
  EXPECT_EQ(seen_, (std::vector<TSeen>{{'r', 100, 100}, {'m', 110, 100}}));
}

TEST_F(PointerRuleTest, HeldBackMovesAreNotPassedOnBeforeTheyAreDue) {
  TTestHold hold(kLong);
  Read(Motion(110, 100, 10, 0), hold);
  rule_.Settle(nullptr, &hold);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(PointerRuleTest, HeldBackMovesArePassedOnInOrderOnceDue) {
  TTestHold hold(1);
  Read(Motion(110, 100, 10, 0), hold);
  Read(Motion(110, 130, 0, 30), hold);
  WaitPast(1);
  rule_.Settle(nullptr, &hold);
  EXPECT_EQ(seen_, (std::vector<TSeen>{{'r', 100, 100}, {'m', 110, 100}, {'m', 110, 130}}));
}

TEST_F(PointerRuleTest, HeldBackMovesAreDroppedWhenAChangeOfTheMonitorsShowsFirst) {
  TTestHold hold(kLong);
  Read(Motion(799, 100, 400, 0), hold);  // the system's jump to the edge
  hold.changed = true;                   // the change it came with shows
  rule_.Settle(nullptr, &hold);
  EXPECT_TRUE(seen_.empty());
  // A move after that counts again, from where the system put the pointer.
  hold.changed = false;
  hold.heldBackMs = 1;
  Read(Motion(820, 100, 21, 0), hold);
  WaitPast(1);
  rule_.Settle(nullptr, &hold);
  EXPECT_EQ(seen_, (std::vector<TSeen>{{'r', 799, 100}, {'m', 820, 100}}));
}

TEST_F(PointerRuleTest, AMoveReadWithAChangeOfTheMonitorsIsNeverPassedOn) {
  TTestHold hold(0);
  hold.changed = true;
  Read(Motion(799, 100, 400, 0), hold);
  EXPECT_TRUE(seen_.empty());
}

}  // namespace
