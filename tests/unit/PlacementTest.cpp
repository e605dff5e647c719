// The initial placement: five draws per attempt, spacing rules, and termination.
#include <cmath>

#include "TestSupport.h"

namespace {

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

// Draw values that put ball candidates at (x, y) with velocity (vx, vy) and colour c.
std::vector<int> Attempt(int x, int y, int vx = 0, int vy = 0, int color = 0) {
  return {x - 10, y - 10, vx + 5, vy + 5, color};
}

// Ten attempts that all succeed, on a lattice far from each other and from (0, 0).
std::vector<int> SpreadOut() {
  std::vector<int> draws;
  const int spots[BallCount][2] = {{200, 10},  {400, 10},  {600, 10}, {10, 250},  {200, 250},
                                   {400, 250}, {600, 250}, {10, 499}, {200, 499}, {400, 499}};
  for (const auto& spot : spots) {
    const auto a = Attempt(spot[0], spot[1], 1, -1, 2);
    draws.insert(draws.end(), a.begin(), a.end());
  }
  return draws;
}

void ExpectPlacementRulesHold() {
  for (int i = 0; i < BallCount; ++i) {
    EXPECT_GE(BallX[i], 10);
    EXPECT_LE(BallX[i], 699);
    EXPECT_GE(BallY[i], 10);
    EXPECT_LE(BallY[i], 499);
    EXPECT_GE(BallVX[i], -5);
    EXPECT_LE(BallVX[i], 4);
    EXPECT_GE(BallVY[i], -5);
    EXPECT_LE(BallVY[i], 4);
    EXPECT_GE(BallColor[i], 0);
    EXPECT_LE(BallColor[i], 2);
    if (i < BallCount - 1) {
      EXPECT_GT(BallX[i] * BallX[i] + BallY[i] * BallY[i], 22500) << "ball " << i << " near (0, 0)";
    }
    for (int j = i + 1; j < BallCount; ++j) {
      const double dx = BallX[i] - BallX[j];
      const double dy = BallY[i] - BallY[j];
      EXPECT_GT(dx * dx + dy * dy, 22500) << "balls " << i << " and " << j;
    }
  }
}

TEST_F(PlacementTest, EachAttemptDrawsPositionVelocityAndColourInOrder) {
  ScriptedDraws draws(SpreadOut());
  PlaceBalls();
  const std::vector<int> perAttempt{690, 490, 10, 10, 3};
  ASSERT_EQ(draws.Ranges().size(), 50u);
  for (std::size_t i = 0; i < draws.Ranges().size(); ++i) {
    EXPECT_EQ(draws.Ranges()[i], perAttempt[i % 5]);
  }
  EXPECT_EQ(BallX[0], 200);
  EXPECT_EQ(BallY[0], 10);
  EXPECT_EQ(BallVX[0], 1);
  EXPECT_EQ(BallVY[0], -1);
  EXPECT_EQ(BallColor[0], 2);
  EXPECT_EQ(MoveVX[0], 0);
}

TEST_F(PlacementTest, ARejectedAttemptIsDrawnAfreshWholeAndOnlyTheAcceptedOneCounts) {
  struct Case {
    const char* what;
    int x, y;  // the second ball's first attempt; the first ball sits at (300, 300)
    bool accepted;
  };
  for (const Case& c :
       {Case{"exactly 150 away", 390, 420, false}, Case{"150 across and 1 down", 450, 301, true},
        Case{"inside 150 of (0, 0)", 100, 100, false},
        Case{"just clear of (0, 0)", 110, 110, true}}) {
    SCOPED_TRACE(c.what);
    ResetBalls();
    std::vector<int> draws = Attempt(300, 300);
    const auto first = Attempt(c.x, c.y, 3, 3, 1);
    draws.insert(draws.end(), first.begin(), first.end());
    const auto retry = Attempt(650, 60, -2, -2, 2);
    draws.insert(draws.end(), retry.begin(), retry.end());
    // Later balls get the fallback draws and are found by the bounded search.
    ScriptedDraws script(draws, 0);
    PlaceBalls();
    if (c.accepted) {
      EXPECT_EQ(BallX[1], c.x);
      EXPECT_EQ(BallY[1], c.y);
      EXPECT_EQ(BallVX[1], 3);
      EXPECT_EQ(BallColor[1], 1);
    } else {
      EXPECT_EQ(BallX[1], 650);
      EXPECT_EQ(BallY[1], 60);
      EXPECT_EQ(BallVX[1], -2);
      EXPECT_EQ(BallColor[1], 2);
    }
  }
}

TEST_F(PlacementTest, TheLastBallMayLandNearTheCornerWithDrawsAtTheirLowerEnds) {
  std::vector<int> draws = SpreadOut();
  draws.resize(45);
  const auto last = Attempt(10, 10, -5, -5, 0);  // every draw at its lower end
  draws.insert(draws.end(), last.begin(), last.end());
  ScriptedDraws script(draws);
  PlaceBalls();
  EXPECT_EQ(BallX[9], 10);
  EXPECT_EQ(BallY[9], 10);
  EXPECT_EQ(BallVX[9], -5);
  EXPECT_EQ(BallVY[9], -5);
  EXPECT_EQ(BallColor[9], 0);
  EXPECT_TRUE(script.Exhausted());
}

TEST_F(PlacementTest, DrawsAtTheirUpperEndsGiveTheUpperEndsOfTheFields) {
  ScriptedDraws high({689, 489, 9, 9, 2});
  PlaceBalls();
  EXPECT_EQ(BallX[0], 699);
  EXPECT_EQ(BallY[0], 499);
  EXPECT_EQ(BallVX[0], 4);
  EXPECT_EQ(BallVY[0], 4);
  EXPECT_EQ(BallColor[0], 2);
}

TEST_F(PlacementTest, EndsWithEveryRuleKeptWhenNineBallsLeaveNoRoomForTheTenth) {
  // Nine balls on x = 125, 355, 585 and y = 91, 254, 417 leave no admissible
  // spot for the tenth; its draws keep asking for (10, 10).
  std::vector<int> draws;
  for (int y : {91, 254, 417}) {
    for (int x : {125, 355, 585}) {
      const auto a = Attempt(x, y, 2, -3, 1);
      draws.insert(draws.end(), a.begin(), a.end());
    }
  }
  ScriptedDraws script(draws, 0);
  PlaceBalls();
  ExpectPlacementRulesHold();
  EXPECT_EQ(BallVX[0], 2);  // drawn velocities and colours are kept
  EXPECT_EQ(BallColor[4], 1);
}

TEST_F(PlacementTest, EndsWhenOnlyASpotTheDrawsNeverHitIsFree) {
  // The script always asks for (10, 10): every ball after the first must be
  // found by the bounded search, and still keep every rule.
  ScriptedDraws script({200, 200}, 0);
  PlaceBalls();
  ExpectPlacementRulesHold();
}

TEST_F(PlacementTest, TheRealGeneratorKeepsEveryRule) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    ResetBalls();
    FixRandomSeed(seed);
    PlaceBalls();
    ExpectPlacementRulesHold();
  }
}

TEST_F(PlacementTest, TheSameSeedGivesTheSameTableAndTheClockADifferentOne) {
  FixRandomSeed(7);
  PlaceBalls();
  const double firstX = BallX[0];
  const double firstY = BallY[4];
  ResetBalls();
  PlaceBalls();
  EXPECT_EQ(BallX[0], firstX);
  EXPECT_EQ(BallY[4], firstY);

  FixRandomSeed(std::nullopt);
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    ResetBalls();
    PlaceBalls();
    runs.push_back(BallX[0] * 1000 + BallY[0]);
  }
  EXPECT_FALSE(runs[0] == runs[1] && runs[1] == runs[2]);
}

}  // namespace
