#include "sim/Balls.h"

#include <array>
#include <utility>

#include "sim/Random.h"

double BallX[BallCount];
double BallY[BallCount];
double BallVX[BallCount];
double BallVY[BallCount];
double MoveVX[BallCount];
double MoveVY[BallCount];
int BallColor[BallCount];

namespace {

// Draws before a ball's placement stops trusting luck. A free spot is nearly
// always found within a few dozen draws; this many misses means the free area
// is tiny or gone.
constexpr int kMaxDrawsPerBall = 10000;

// Ten spots more than 150 pixels apart and from (0, 0), inside the placement
// area: the way out when the balls placed so far leave no room at all.
constexpr std::array<std::pair<int, int>, BallCount> kFallbackSpots{{
    {240, 10},
    {470, 10},
    {699, 10},
    {10, 255},
    {240, 255},
    {470, 255},
    {699, 255},
    {10, 499},
    {240, 499},
    {470, 499},
}};

double SquaredDistance(double x1, double y1, double x2, double y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// Whether ball i at (x, y) keeps clear of every other ball. Balls not yet
// placed still sit at (0, 0), so early balls also keep clear of that corner.
bool SpotIsFree(int i, double x, double y) {
  for (int j = 0; j < BallCount; ++j) {
    if (j != i && SquaredDistance(x, y, BallX[j], BallY[j]) <= kSpacingSquared) return false;
  }
  return true;
}

void DrawCandidate(int i) {
  BallX[i] = 10 + Random(690);
  BallY[i] = 10 + Random(490);
  BallVX[i] = Random(10) - 5;
  BallVY[i] = Random(10) - 5;
  BallColor[i] = Random(3);
}

// After kMaxDrawsPerBall misses: the first free spot in reading order, if any.
bool PlaceOnFirstFreeSpot(int i) {
  for (int y = 10; y <= 499; ++y) {
    for (int x = 10; x <= 699; ++x) {
      if (SpotIsFree(i, x, y)) {
        BallX[i] = x;
        BallY[i] = y;
        return true;
      }
    }
  }
  return false;
}

// No free spot is left for ball i: every ball moves to a fixed spot that keeps
// all the spacing rules; balls not yet placed draw their velocity and colour.
void PlaceAllOnFallbackSpots(int from) {
  for (int k = from + 1; k < BallCount; ++k) DrawCandidate(k);
  for (int k = 0; k < BallCount; ++k) {
    BallX[k] = kFallbackSpots[k].first;
    BallY[k] = kFallbackSpots[k].second;
  }
}

}  // namespace

void PlaceBalls() {
  Randomize();
  for (int i = 0; i < BallCount; ++i) {
    bool placed = false;
    for (int draw = 0; draw < kMaxDrawsPerBall && !placed; ++draw) {
      DrawCandidate(i);
      placed = SpotIsFree(i, BallX[i], BallY[i]);
    }
    if (!placed && !PlaceOnFirstFreeSpot(i)) {
      PlaceAllOnFallbackSpots(i);
      return;
    }
  }
}

void MoveBalls(bool collided[BallCount]) {
  for (int k = 0; k < BallCount; ++k) {
    collided[k] = false;
    if (BallX[k] > kRightBound || BallX[k] < kLeftTopBound) BallVX[k] = -BallVX[k];
    if (BallY[k] > kBottomBound || BallY[k] < kLeftTopBound) BallVY[k] = -BallVY[k];
    BallX[k] += BallVX[k];
    BallY[k] += BallVY[k];
    MoveVX[k] = BallVX[k];
    MoveVY[k] = BallVY[k];
  }
}

namespace {
// Same sign class (zero counts with the positives): exchange; otherwise reverse
// both. Either way the pair's velocity difference on this axis changes sign.
void RespondOnAxis(double& a, double& b) {
  if ((a >= 0) == (b >= 0)) {
    std::swap(a, b);
  } else {
    a = -a;
    b = -b;
  }
}
}  // namespace

void CollideBalls(bool collided[BallCount]) {
  for (int i = 0; i < BallCount - 1; ++i) {
    for (int j = i + 1; j < BallCount; ++j) {
      if (SquaredDistance(BallX[i], BallY[i], BallX[j], BallY[j]) >= kContactSquared) continue;
      collided[i] = true;
      collided[j] = true;
      RespondOnAxis(BallVX[i], BallVX[j]);
      RespondOnAxis(BallVY[i], BallVY[j]);
    }
  }
}

void SettleBall(int k, const bool collided[BallCount]) {
  if (collided[k]) {
    BallX[k] -= MoveVX[k];
    BallY[k] -= MoveVY[k];
  }
  if (BallVX[k] == 0 && BallVY[k] == 0) {
    BallVX[k] = Random(18) - 9;
    BallVY[k] = Random(18) - 9;
  }
}

void ResetBalls() {
  for (int k = 0; k < BallCount; ++k) {
    BallX[k] = BallY[k] = BallVX[k] = BallVY[k] = MoveVX[k] = MoveVY[k] = 0;
    BallColor[k] = 0;
  }
}
