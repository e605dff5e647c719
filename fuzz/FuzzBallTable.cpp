// libFuzzer target: any bytes as a ball table for zorvane-render, and when the
// table loads, one frame of the saver run on it into an offscreen back buffer.
//
//   scripts/fuzz [SECONDS]     builds it with clang and runs it (default 30 s)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "render/Sprites.h"
#include "sim/Balls.h"
#include "sim/Random.h"
#include "tools/BallTable.h"

namespace {

TMForm* Offscreen() {
  static TMForm form;
  if (!form.MDXDraw) {
    MForm = &form;
    form.MDXDraw = std::make_unique<TDXDraw>(800, 600);
    MakeAndPaintSprites();
    FixRandomSeed(1);
    Randomize();
  }
  return &form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMForm* form = Offscreen();
  // The tool refuses these before parsing (see ReadTable).
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (size > kLargestTable || text.find('\0') != std::string::npos) return 0;
  ResetBalls();
  std::string error;
  if (!ParseBallTable(text, "input", error)) return 0;
  form->MDXTimerTimer(form, 1);
  return 0;
}
