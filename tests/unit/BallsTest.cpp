// The frame's motion steps: move and bounce (A), collision response (C), settle (E).
#include <cmath>

#include "TestSupport.h"

namespace {

class BallsTest : public ::testing::Test {
 protected:
  // Every test starts from parked balls and then places only the ones it is about.
  void SetUp() override {
    ResetProgramState();
    ParkBalls();
  }
  void TearDown() override { ResetProgramState(); }

  // Steps A, C and the ten settles, as one frame runs them.
  void Frame() {
    // Not initialised here, so MoveBalls has to fill in the flags before the later steps read
    // them.
    bool collided[BallCount];
    MoveBalls(collided);
    CollideBalls(collided);
    // Settling comes last because it needs the final flags and velocities: it returns collided
    // balls to where they began the frame and draws new velocities for balls at rest.
    for (int k = 0; k < BallCount; ++k) SettleBall(k, collided);
  }
};

struct BounceCase {
  bool vertical;
  double position;
  double velocity;
  std::vector<double> positions;  // after each of the following frames
};

TEST_F(BallsTest, TurnsOnlyWhenStrictlyBeyondABound) {
  // The bounds are -12 and 710 across, -12 and 510 down. From 710 at speed 9 the ball reaches 719,
  // is then beyond and turns to 710, and at 710 does not turn again, so it goes on to 701. From
  // 715 at -3 it turns outward to 718, then inward to 715, and so on.
  const std::vector<BounceCase> cases = {
      {false, 710, 9, {719, 710, 701}},  // at the bound nothing turns; beyond it, it does
      {false, -12, -9, {-21, -12, -3}},
      {false, 715, -3, {718, 715, 718}},  // beyond with an inward velocity: alternates
      {true, 510, 9, {519, 510, 501}},
      {true, -12, -9, {-21, -12, -3}},
      {true, 515, -3, {518, 515, 518}},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.vertical ? "y " : "x ") << c.position << " v " << c.velocity);
    ParkBalls();
    // Ball 0 alone in the lower middle; the other axis stays still.
    BallX[1] = 650;
    BallY[1] = 100;
    if (c.vertical) {
      SetBall(0, 300, c.position, 0, c.velocity);
    } else {
      SetBall(0, c.position, 300, c.velocity, 0);
    }
    for (double expected : c.positions) {
      Frame();
      EXPECT_EQ(c.vertical ? BallY[0] : BallX[0], expected);
    }
  }
}

// 720 is beyond 710, so 4 becomes -4 before the move and the ball lands on 716. MoveVX must hold
// that turned value, since it is the step actually taken.
TEST_F(BallsTest, RecordsTheVelocityTheMoveUsedAfterTheTurn) {
  SetBall(0, 720, 300, 4, -2);
  bool collided[BallCount];
  MoveBalls(collided);
  EXPECT_EQ(BallX[0], 716);
  EXPECT_EQ(MoveVX[0], -4);
  EXPECT_EQ(MoveVY[0], -2);
}

TEST_F(BallsTest, CollidesOnlyBelowTwentyPixels) {
  struct Case {
    double dx, dy;
    bool collides;
  };
  // The offsets (19, 5) and (12, 15) are about 19.6 and 19.2 pixels long, just under the limit;
  // exactly 20 does not count, and two balls on the same spot do collide.
  for (const Case& c : {Case{19, 5, true}, Case{20, 0, false}, Case{0, 20, false},
                        Case{12, 15, true}, Case{0, 0, true}}) {
    ParkBalls();
    SetBall(0, 300, 300, 1, 1);
    SetBall(1, 300 + c.dx, 300 + c.dy, 1, 1);
    // MoveBalls does not run here, so the flags have to start as false.
    bool collided[BallCount] = {};
    CollideBalls(collided);
    EXPECT_EQ(collided[0], c.collides) << c.dx << "," << c.dy;
    EXPECT_EQ(collided[1], c.collides) << c.dx << "," << c.dy;
  }
}

TEST_F(BallsTest, ExchangesSameSignClassAndReversesMixedOnEachAxisAlone) {
  struct Case {
    double a, b, wantA, wantB;
  };
  // Zero belongs with the positive numbers: 0 and 3 are exchanged, but 0 and -4 are mixed and each
  // is reversed, giving 0 and 4 where an exchange would give -4 and 0. Negative zero behaves like
  // zero.
  for (const Case& c : {Case{3, -3, -3, 3}, Case{5, 2, 2, 5}, Case{-4, -1, -1, -4},
                        Case{0, 3, 3, 0}, Case{0, -4, 0, 4}, Case{-0.0, -4, 0, 4}}) {
    ParkBalls();
    SetBall(0, 300, 300, c.a, 7);
    SetBall(1, 305, 300, c.b, -7);
    bool collided[BallCount] = {};
    CollideBalls(collided);
    EXPECT_EQ(BallVX[0], c.wantA) << c.a << " with " << c.b;
    EXPECT_EQ(BallVX[1], c.wantB) << c.a << " with " << c.b;
    EXPECT_EQ(BallVY[0], -7);  // the vertical rule ran on its own: reversed
    EXPECT_EQ(BallVY[1], 7);
    EXPECT_EQ(BallX[0], 300);  // step C never moves a ball
  }
}

// Horizontally, pair 0-1 exchanges 2 and 5, pair 0-2 then meets 5 and -1 and reverses them to -5
// and 1, and pair 1-2 exchanges 2 and 1. Another order of pairs could end differently.
TEST_F(BallsTest, LaterPairsSeeWhatEarlierPairsChanged) {
  SetBall(0, 300, 300, 2, 1);
  SetBall(1, 305, 300, 5, 1);
  SetBall(2, 300, 305, -1, 1);
  bool collided[BallCount] = {};
  CollideBalls(collided);
  EXPECT_EQ(BallVX[0], -5);
  EXPECT_EQ(BallVX[1], 1);
  EXPECT_EQ(BallVX[2], 2);
}

// The move brings the balls to 304 and 314, which is close enough to collide. Their velocities are
// reversed and both go back to 300 and 318; the next move takes them to 296 and 322, 26 apart.
TEST_F(BallsTest, ACollidedBallStaysWhereItStartedTheFrameWithItsNewVelocity) {
  SetBall(0, 300, 300, 4, 0);
  SetBall(1, 318, 300, -4, 0);
  Frame();
  EXPECT_EQ(BallX[0], 300);
  EXPECT_EQ(BallX[1], 318);
  EXPECT_EQ(BallVX[0], -4);
  EXPECT_EQ(BallVX[1], 4);
  Frame();  // apart now: they move with the velocities they were given
  EXPECT_EQ(BallX[0], 296);
  EXPECT_EQ(BallX[1], 322);
}

// The first move puts the balls 19 by 5 pixels apart, so they collide, exchange velocities and go
// back. With the exchanged velocities the next move puts them 15 by 7 apart, so they collide again
// and exchange back, without end.
TEST_F(BallsTest, AFrozenPairStaysInPlaceWhileItsVelocitiesAlternate) {
  SetBall(0, 625, 338, 1, -3);
  SetBall(1, 642, 332, 3, -2);
  for (int frame = 1; frame <= 6; ++frame) {
    Frame();
    EXPECT_EQ(BallX[0], 625);
    EXPECT_EQ(BallY[0], 338);
    EXPECT_EQ(BallX[1], 642);
    EXPECT_EQ(BallY[1], 332);
    const bool odd = frame % 2 == 1;
    EXPECT_EQ(BallVX[0], odd ? 3 : 1);
    EXPECT_EQ(BallVY[0], odd ? -2 : -3);
  }
}

TEST_F(BallsTest, ABallAtRestDrawsAHorizontalThenAVerticalComponentFromMinus9To8) {
  SetBall(3, 300, 300, 0, 0);
  // A draw from 18 values gives 0 to 17, and 9 is taken off: 0 becomes -9 and 17 becomes 8. The
  // two recorded ranges also show that no other ball drew.
  ScriptedDraws draws({0, 17});
  Frame();
  EXPECT_EQ(BallVX[3], -9);
  EXPECT_EQ(BallVY[3], 8);
  EXPECT_EQ(draws.Ranges(), (std::vector<int>{18, 18}));
  EXPECT_EQ(BallX[3], 300);  // the new velocity acts from the next frame
}

// The exchange hands ball 0 the velocity (2, 3) and leaves ball 1 with (0, 0), so at settling it
// is ball 1 that is at rest and uses both draws.
TEST_F(BallsTest, ARestingBallThatExchangesGivesTheOtherBallItsNewVelocityInTheSameFrame) {
  SetBall(0, 300, 300, 0, 0);
  SetBall(1, 310, 300, 2, 3);
  ScriptedDraws draws({10, 5});
  Frame();
  EXPECT_EQ(BallVX[0], 2);
  EXPECT_EQ(BallVY[0], 3);
  EXPECT_EQ(BallVX[1], 1);   // 10 - 9
  EXPECT_EQ(BallVY[1], -4);  // 5 - 9
  EXPECT_TRUE(draws.Exhausted());
}

TEST_F(BallsTest, ZeroDrawsLeaveTheBallAtRestUntilTheNextSettle) {
  SetBall(0, 300, 300, 0, 0);
  // 9 - 9 is 0 on both axes, so the first pair leaves the ball at rest and it draws again a frame
  // later, getting 12 - 9 = 3 and 0.
  ScriptedDraws draws({9, 9, 12, 9});
  Frame();
  EXPECT_EQ(BallVX[0], 0);
  EXPECT_EQ(BallVY[0], 0);
  Frame();
  EXPECT_EQ(BallVX[0], 3);
  EXPECT_EQ(BallVY[0], 0);
}

// A long run on unscripted draws. Exchanges and reversals keep the size of a velocity and draws
// give whole numbers from -9 to 8, so neither limit may ever be broken.
TEST_F(BallsTest, VelocitiesStayWithinNineAndPositionsWhole) {
  Randomize();
  for (int k = 0; k < BallCount; ++k) {
    SetBall(k, 10 + 70 * k, 10 + 50 * k, (k % 2 ? 9 : -9), (k % 3 ? -9 : 9));
  }
  for (int frame = 0; frame < 2000; ++frame) {
    Frame();
    for (int k = 0; k < BallCount; ++k) {
      ASSERT_GE(BallVX[k], -9);
      ASSERT_LE(BallVX[k], 9);
      ASSERT_GE(BallVY[k], -9);
      ASSERT_LE(BallVY[k], 9);
      ASSERT_EQ(BallX[k], std::floor(BallX[k]));
      ASSERT_EQ(BallY[k], std::floor(BallY[k]));
    }
  }
}

}  // namespace
