// Shared helpers for the unit tests: putting the program's module-level state
// back to how a fresh process starts, and scripting the generator.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/ExitOnInput.h"
#include "app/MainForm.h"
#include "platform/base/CommandLine.h"
#include "platform/draw/Bitmap.h"
#include "platform/framework/Application.h"
#include "platform/framework/Cursor.h"
#include "render/Sprites.h"
#include "sim/Balls.h"
#include "sim/Random.h"

inline void ResetProgramState() {
  ResetBalls();
  SetRandomSource(nullptr);
  FixRandomSeed(std::nullopt);
  RunMode = 0;
  PreviewHost = 0;
  FrameCount = 0;
  ExitArmed = false;
  LastMouseX = 0;
  LastMouseY = 0;
  MForm = nullptr;
  Application.Reset();
  ResetCursorCount();
  SetCommandLine(std::vector<std::string>{});
  FreeSprites();
}

// Replays a fixed list of draws and records every range asked for. When the
// list runs out it keeps answering `fallback` (clamped into range).
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<int> values, int fallback = 0)
      : values_(values.begin(), values.end()), fallback_(fallback) {
    SetRandomSource([this](int n) { return Next(n); });
  }
  ~ScriptedDraws() { SetRandomSource(nullptr); }
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;

  const std::vector<int>& Ranges() const { return ranges_; }
  bool Exhausted() const { return values_.empty(); }

 private:
  int Next(int n) {
    ranges_.push_back(n);
    int value = fallback_;
    if (!values_.empty()) {
      value = values_.front();
      values_.pop_front();
    }
    return std::min(std::max(value, 0), n - 1);
  }

  std::deque<int> values_;
  int fallback_;
  std::vector<int> ranges_;
};

inline void MakeAndPaintSprites() {
  MakeSprites();
  PaintRedSprite();
  PaintGreenSprite();
  PaintBlueSprite();
}

// A bitmap's pixel. Once drawn, a transparent bitmap is held run-length
// encoded, so its pixels are readable only while locked.
inline TColor BitmapPixel(TBitmap& bitmap, int x, int y) {
  SDL_Surface* surface = bitmap.Surface();
  SDL_LockSurface(surface);
  const TColor colour = PixelColor(surface, x, y);
  SDL_UnlockSurface(surface);
  return colour;
}

// Sets ball k; the rest of the table is left as it is.
inline void SetBall(int k, double x, double y, double vx, double vy, int color = 0) {
  BallX[k] = x;
  BallY[k] = y;
  BallVX[k] = vx;
  BallVY[k] = vy;
  BallColor[k] = color;
}

// Parks every ball far from the others (a 5 x 2 lattice, 150 pixels apart) with
// a velocity that never turns it into a neighbour within a few frames.
inline void ParkBalls() {
  for (int k = 0; k < BallCount; ++k) {
    SetBall(k, 20 + 150 * (k % 5), 100 + 300 * (k / 5), 1, 1, k % 3);
  }
}
