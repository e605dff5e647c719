#include "render/Frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/display/Display.h"
#include "render/Sprites.h"
#include "sim/Balls.h"

namespace {

constexpr TColor kGridColor = RGB(40, 40, 40);
constexpr int kGridSpacing = 40;
constexpr TColor kCreditInk = RGB(220, 10, 10);
constexpr int kCreditX = 690;
constexpr int kCreditY = 580;

void DrawSprite(TDXDraw& display, TBitmap* sprite, double x, double y) {
  TDirectDrawSurface* backBuffer = display.Surface();
  if (backBuffer == nullptr || sprite == nullptr) return;
  // A position far outside the buffer (a loaded table may hold any int) draws
  // nothing; held within int range, it converts without overflow.
  constexpr double kFar = 1 << 20;
  backBuffer->Canvas().Draw(static_cast<int>(std::clamp(std::floor(x), -kFar, kFar)),
                            static_cast<int>(std::clamp(std::floor(y), -kFar, kFar)), *sprite);
}

}  // namespace

void ClearAndDrawGrid(TDXDraw& display) {
  TDirectDrawSurface* backBuffer = display.Surface();
  if (backBuffer == nullptr) return;
  backBuffer->Fill(0);
  TCanvas& canvas = backBuffer->Canvas();
  // The last line of each loop (row 600, column 800) falls just outside the
  // buffer: 14 rows and 19 columns show, none at row or column 0.
  for (int k = 1; k <= 15; ++k) {
    canvas.Pen.Color = kGridColor;
    canvas.MoveTo(0, kGridSpacing * k);
    canvas.LineTo(800, kGridSpacing * k);
  }
  for (int k = 1; k <= 20; ++k) {
    canvas.Pen.Color = kGridColor;
    canvas.MoveTo(kGridSpacing * k, 0);
    canvas.LineTo(kGridSpacing * k, 600);
  }
}

void DrawRedBall(TDXDraw& display, double x, double y) {
  DrawSprite(display, RedSprite.get(), x, y);
}
void DrawGreenBall(TDXDraw& display, double x, double y) {
  DrawSprite(display, GreenSprite.get(), x, y);
}
void DrawBlueBall(TDXDraw& display, double x, double y) {
  DrawSprite(display, BlueSprite.get(), x, y);
}

void DrawBall(TDXDraw& display, int k) {
  switch (BallColor[k]) {
    case 0:
      DrawRedBall(display, BallX[k], BallY[k]);
      break;
    case 1:
      DrawGreenBall(display, BallX[k], BallY[k]);
      break;
    case 2:
      DrawBlueBall(display, BallX[k], BallY[k]);
      break;
    default:
      break;
  }
}

void DrawCreditAndFlip(TDXDraw& display) {
  TDirectDrawSurface* backBuffer = display.Surface();
  if (backBuffer == nullptr) return;
  TCanvas& canvas = backBuffer->Canvas();
  // Set in every frame, so the first frame looks like every later one.
  canvas.Brush.Color = clBlack;
  canvas.Font.Color = kCreditInk;
  canvas.Font.Size = kCreditPoints;
  canvas.Font.Bold = true;
  canvas.TextOut(kCreditX, kCreditY, std::string(kCreditText));
  canvas.Release();  // the buffer is presented only once its context is back
  display.Flip();
}
