#include "res/Icon.h"

#include <algorithm>
#include <cmath>

std::vector<std::uint32_t> MakeIcon() {
  // Like the saver's balls: brightest up and to the left, dark at the rim.
  std::vector<std::uint32_t> pixels(kIconSize * kIconSize, 0);
  const double centre = 15.5;
  const double radius = 14.5;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      if (std::hypot(x - centre, y - centre) > radius) continue;
      const double light = std::hypot(x - 11.0, y - 11.0) / (radius * 1.4);
      const auto red = static_cast<std::uint32_t>(std::clamp(255.0 * (1.0 - light), 0.0, 255.0));
      pixels[y * kIconSize + x] = 0xFF000000u | (red << 16);
    }
  }
  return pixels;
}
