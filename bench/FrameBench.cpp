// One frame's composition against its floor.
//
//   Compose: steps D to F of a frame (clear, grid, ten sprites, credit text,
//            release) into an offscreen back buffer; the present shows nothing.
//   Frames/0, Frames/1: the saver's own frames, balls moving, drawn whole (0)
//            or only where they changed (1, as the saver does).
//   Floor:   what no composition can avoid: one fill of the back buffer and ten
//            colour-keyed 102 x 102 blits.
// The ratio of the two is the overhead of our canvas, lines and text.
//
//   Sprites: the three balls' sprites made and painted, ring by ring, as the
//            saver does once before it shows anything: start-up time.
//   Fit/W:   the frames of a running saver fitted into a window W pixels wide
//            (4:3): what showing them on a monitor larger or smaller than the
//            mode costs on top of composing them; the picture scaled whole at
//            the first frame, then what changed.
#include <benchmark/benchmark.h>

#include "platform/display/Display.h"
#include "platform/draw/Scaler.h"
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

void Sprites(benchmark::State& state) {
  for (auto _ : state) {
    MakeAndPaintSprites();
    benchmark::DoNotOptimize(RedSprite.get());
  }
}
BENCHMARK(Sprites)->Unit(benchmark::kMicrosecond);

void Frames(benchmark::State& state) {
  PlaceForBenchmark();
  Randomize();
  TDXDraw display(800, 600);
  display.Surface()->SetRecording(state.range(0) != 0);
  for (auto _ : state) {
    bool collided[BallCount];
    MoveBalls(collided);
    CollideBalls(collided);
    ClearAndDrawGrid(display);
    for (int k = 0; k < BallCount; ++k) {
      SettleBall(k, collided);
      DrawBall(display, k);
    }
    DrawCreditAndFlip(display);
    benchmark::DoNotOptimize(display.Surface()->Picture()->pixels);
  }
}
BENCHMARK(Frames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
      SDL_BlitSurface(sprites[BallColor[k]]->SurfaceFor(target->format->format), nullptr, target,
                      &where);
    }
    benchmark::DoNotOptimize(target->pixels);
  }
}
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond);

void Fit(benchmark::State& state) {
  PlaceForBenchmark();
  TDXDraw display(800, 600);
  const int width = static_cast<int>(state.range(0));
  SDL_Surface* window =
      SDL_CreateRGBSurfaceWithFormat(0, width, width * 3 / 4, 32, SDL_PIXELFORMAT_XRGB8888);
  const SDL_Rect area = TPictureScaler::Fit(800, 600, window->w, window->h);
  TPictureScaler scaler;
  bool collided[BallCount] = {};
  bool first = true;
  double pixels = 0;  // scaled, a frame
  for (auto _ : state) {
    state.PauseTiming();
    MoveBalls(collided);
    CollideBalls(collided);
    ClearAndDrawGrid(display);
    for (int k = 0; k < BallCount; ++k) DrawBall(display, k);
    DrawCreditAndFlip(display);
    state.ResumeTiming();
    for (const SDL_Rect& r : scaler.Update(display.Surface()->Pixels(), window, area, first)) {
      pixels += static_cast<double>(r.w) * r.h;
    }
    first = false;
  }
  state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
  SDL_FreeSurface(window);
}
BENCHMARK(Fit)->Arg(400)->Arg(1024)->Arg(1440)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
