// Drawing one frame into the display component's back buffer.
//
//   ClearAndDrawGrid   black, then a grid of RGB(40, 40, 40) lines every 40 pixels
//   DrawBall(k)        ball k's sprite at (floor(BallX[k]), floor(BallY[k]))
//   DrawCreditAndFlip  the credit text at (690, 580), red on black; release; flip
//
// The first grid line takes the canvas's drawing context for the frame and
// DrawCreditAndFlip gives it back before presenting. Without a back buffer (the
// display could not be taken) each of these draws nothing.
#pragma once

#include <string_view>

class TDXDraw;

inline constexpr std::string_view kCreditText = "www.zorvane.info";
inline constexpr int kCreditPoints = 8;  // bold, at the canvas's pixels per inch

void ClearAndDrawGrid(TDXDraw& display);
void DrawRedBall(TDXDraw& display, double x, double y);
void DrawGreenBall(TDXDraw& display, double x, double y);
void DrawBlueBall(TDXDraw& display, double x, double y);
// Draws ball k with the sprite of its colour; a colour outside 0..2 draws nothing.
void DrawBall(TDXDraw& display, int k);
void DrawCreditAndFlip(TDXDraw& display);
