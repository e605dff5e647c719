// The program icon: 32 x 32 pixels, ARGB8888, a red shaded ball on a clear ground.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kIconSize = 32;

std::vector<std::uint32_t> MakeIcon();
