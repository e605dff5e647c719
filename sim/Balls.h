// The ball table and the steps that move it.
//
// Ten balls in parallel arrays. Positions are the top-left corner of a ball's
// 102 x 102 sprite on the 800 x 600 screen, in pixels; velocities are pixels per
// frame. Every value is a whole number held exactly in a double.
//
// One frame:  MoveBalls (turn at the bounds, move)  ->  CollideBalls (all pairs)
//             ->  SettleBall(k) for k = 0..9, each just before ball k is drawn.
#pragma once

#include <functional>

inline constexpr int BallCount = 10;

extern double BallX[BallCount];   // 10..699 once placed; may later leave the screen
extern double BallY[BallCount];   // 10..499 once placed
extern double BallVX[BallCount];  // -5..4 once placed; always within -9..9
extern double BallVY[BallCount];
extern double MoveVX[BallCount];  // the velocity this frame's move applied
extern double MoveVY[BallCount];
extern int BallColor[BallCount];  // 0 red, 1 green, 2 blue

// Bounds of the top-left corner: beyond them a velocity component turns.
inline constexpr double kRightBound = 710;
inline constexpr double kBottomBound = 510;
inline constexpr double kLeftTopBound = -12;
// Positions closer than 20 pixels (squared distance below 400) collide.
inline constexpr double kContactSquared = 400;
// Placed balls lie more than 150 pixels apart (squared distance above 22500).
inline constexpr double kSpacingSquared = 22500;

// Seeds the generator (Randomize) and places all ten balls.
void PlaceBalls();
// Step A: clear `collided`, turn at the bounds, move, record the velocity used.
void MoveBalls(bool collided[BallCount]);
// Step C: every pair (i < j, in order) closer than 20 pixels exchanges or
// reverses its velocity components, and both are marked in `collided`.
void CollideBalls(bool collided[BallCount]);
// Step E, before ball k is drawn: a collided ball goes back to where it started
// the frame; a ball at rest gets a new random velocity from -9 to 8 a component.
void SettleBall(int k, const bool collided[BallCount]);

// Test seam: every field back to 0, as at process start.
void ResetBalls();
