// zorvane-render: the saver's simulation and frames without a screen.
//
//   zorvane-render [--seed N] [--balls FILE] [--frames N] [--trace] [--png FILE]
//
// The table is placed as the saver places it (seeded with N where the saver
// seeds from the clock), or loaded from FILE: ten lines of `x y vx vy color`.
// Each frame runs the saver's own frame handler against an offscreen back
// buffer. --trace prints `f k x y vx vy color` for frame 0 (the table as placed
// or loaded) and after each frame; --png writes the last picture, or with
// --frames 0 the composed picture of the table as it stands.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "app/MainForm.h"
#include "render/Frame.h"
#include "render/Sprites.h"
#include "sim/Balls.h"
#include "sim/Random.h"
#include "tools/BallTable.h"
#include "tools/Png.h"

namespace {

constexpr const char* kUsage =
    "usage: zorvane-render [--seed N] [--balls FILE] [--frames N] [--trace] [--png FILE]\n"
    "  --seed N      seed the generator with N (0..4294967295) instead of the clock\n"
    "  --balls FILE  load the ten balls from FILE (ten lines: x y vx vy color)\n"
    "  --frames N    run N frames (default 0)\n"
    "  --trace       print every ball after the placement and after each frame\n"
    "  --png FILE    write the last picture as a PNG\n";

constexpr int kUsageError = 2;

struct Options {
  std::optional<std::uint32_t> seed;
  std::optional<std::string> ballsFile;
  long long frames = 0;
  bool trace = false;
  std::optional<std::string> pngFile;
};

template <class Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// On failure, `error` names the option and what was wrong with its value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trace") {
      options.trace = true;
      continue;
    }
    if (arg != "--seed" && arg != "--frames" && arg != "--balls" && arg != "--png") {
      error = "unknown argument '" + arg + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (arg == "--seed") {
      std::uint32_t seed;
      if (!ParseNumber(value, seed)) {
        error = "--seed: '" + value + "' is not a whole number from 0 to 4294967295";
        return false;
      }
      options.seed = seed;
    } else if (arg == "--frames") {
      if (!ParseNumber(value, options.frames) || options.frames < 0) {
        error = "--frames: '" + value + "' is not a whole number from 0 to " +
                std::to_string(std::numeric_limits<long long>::max());
        return false;
      }
    } else if (arg == "--balls") {
      options.ballsFile = value;
    } else {
      options.pngFile = value;
    }
  }
  return true;
}

void Trace(long long frame) {
  for (int k = 0; k < BallCount; ++k) {
    std::printf("%lld %d %.0f %.0f %.0f %.0f %d\n", frame, k, BallX[k], BallY[k], BallVX[k],
                BallVY[k], BallColor[k]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string usageError;
  if (!ParseOptions(argc, argv, options, usageError)) {
    std::fprintf(stderr, "zorvane-render: %s\n%s", usageError.c_str(), kUsage);
    return kUsageError;
  }
  // Refused before any work: a picture can never go into a folder.
  struct stat png {};
  if (options.pngFile && stat(options.pngFile->c_str(), &png) == 0 && S_ISDIR(png.st_mode)) {
    std::fprintf(stderr, "zorvane-render: --png: %s is a directory\n", options.pngFile->c_str());
    return kUsageError;
  }
  FixRandomSeed(options.seed);

  // The saver's form without a window: its frame handler draws offscreen.
  TMForm form;
  MForm = &form;
  form.MDXDraw = std::make_unique<TDXDraw>(800, 600);
  MakeAndPaintSprites();

  if (options.ballsFile) {
    std::string error;
    if (!LoadBalls(*options.ballsFile, error)) {
      std::fprintf(stderr, "zorvane-render: %s\n", error.c_str());
      return kUsageError;
    }
  } else {
    PlaceBalls();
  }
  Randomize();  // as the saver does before its first frame
  if (options.trace) Trace(0);

  for (long long frame = 1; frame <= options.frames; ++frame) {
    form.MDXTimerTimer(&form, 1);
    if (options.trace) Trace(frame);
  }
  if (options.frames == 0) {
    ClearAndDrawGrid(*form.MDXDraw);
    for (int k = 0; k < BallCount; ++k) DrawBall(*form.MDXDraw, k);
    DrawCreditAndFlip(*form.MDXDraw);
  }
  if (options.pngFile) {
    std::string error;
    if (!WritePng(form.MDXDraw->Surface()->Pixels(), *options.pngFile, error)) {
      std::fprintf(stderr, "zorvane-render: %s\n", error.c_str());
      return 1;
    }
  }
  FreeSprites();
  // A trace into a full disk or a closed stdout must not pass for complete.
  const int flushError = std::fflush(stdout) != 0 ? errno : 0;
  if (flushError != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "zorvane-render: cannot write to standard output: %s\n",
                 flushError != 0 ? std::strerror(flushError) : "write error");
    return 1;
  }
  return 0;
}
