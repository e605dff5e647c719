#include "app/ExitOnInput.h"

#include <climits>
#include <cstdlib>

#include "app/MainForm.h"

std::int32_t FrameCount = 0;
bool ExitArmed = false;
std::int32_t LastMouseX = 0;
std::int32_t LastMouseY = 0;

namespace {
constexpr std::int32_t kFramesBeforeArming = 10;
constexpr std::int32_t kMouseSlack = 4;  // pixels, |dx| + |dy|
}  // namespace

void CountFrame() {
  // The count only matters for arming: past 2^31 - 1 frames (eight months at
  // 100 frames a second) it stays put and the exit stays armed.
  if (FrameCount < INT32_MAX) ++FrameCount;
  if (FrameCount > kFramesBeforeArming) ExitArmed = true;
}

void TMForm::MDXDrawMouseMove(TObject* /*sender*/, TShiftState /*shift*/, int x, int y) {
  // Both positions are 16-bit values from the window system: no overflow here.
  const std::int32_t distance = std::abs(x - LastMouseX) + std::abs(y - LastMouseY);
  if (distance > kMouseSlack && ExitArmed) Application.Terminate();
  LastMouseX = x;
  LastMouseY = y;
}

void TMForm::MDXDrawMouseRebase(TObject* /*sender*/, int x, int y) {
  LastMouseX = x;
  LastMouseY = y;
}

void TMForm::FormKeyPress(TObject* /*sender*/, char32_t& /*key*/) {
  if (ExitArmed) Application.Terminate();
}
