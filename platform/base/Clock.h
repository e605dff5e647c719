// The 32-bit millisecond clock the frame timer reads. It wraps after about 49.7
// days; every user takes differences modulo 2^32, so the wrap is harmless.
#pragma once

#include <cstdint>
#include <functional>

using MillisecondClock = std::function<std::uint32_t()>;

// Milliseconds since SDL started, truncated to 32 bits.
std::uint32_t SystemMilliseconds();
