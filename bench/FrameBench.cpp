// One frame's composition against its floor.
//
//   Compose: steps D to F of a frame (clear, grid, ten sprites, credit text,
//            release) into an offscreen back buffer; the present shows nothing.
//   Floor:   what no composition can avoid: one fill of the back buffer and ten
//            colour-keyed 102 x 102 blits.
// The ratio of the two is the overhead of our canvas, lines and text.
#include <benchmark/benchmark.h>

#include "render/Display.h"
#include "render/Frame.h"
#include "render/Sprites.h"
#include "sim/Balls.h"
#include "sim/Random.h"

namespace {

void PlaceForBenchmark() {
  FixRandomSeed(3);
  PlaceBalls();
  if (!RedSprite) {
    MakeAndPaintSprites();
  }
}

void Compose(benchmark::State& state) {
  PlaceForBenchmark();
  TDXDraw display(800, 600);
  for (auto _ : state) {
    ClearAndDrawGrid(display);
    for (int k = 0; k < BallCount; ++k) DrawBall(display, k);
    DrawCreditAndFlip(display);
    benchmark::DoNotOptimize(display.Surface()->Pixels()->pixels);
  }
}
BENCHMARK(Compose)->Unit(benchmark::kMicrosecond);

void Floor(benchmark::State& state) {
  PlaceForBenchmark();
  TDXDraw display(800, 600);
  SDL_Surface* target = display.Surface()->Pixels();
  TBitmap* sprites[] = {RedSprite.get(), GreenSprite.get(), BlueSprite.get()};
  for (auto _ : state) {
    SDL_FillRect(target, nullptr, 0);
    for (int k = 0; k < BallCount; ++k) {
      SDL_Rect where{static_cast<int>(BallX[k]), static_cast<int>(BallY[k]), kSpriteSize,
                     kSpriteSize};
      SDL_BlitSurface(sprites[BallColor[k]]->Surface(), nullptr, target, &where);
    }
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
