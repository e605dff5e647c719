// The program's one pseudo-random generator, shared by the placement and the settle.
//
//   Randomize()   seed from a clock reading, different on every run
//   Random(n)     a whole number from 0 to n - 1, uniform; n >= 1
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

void Randomize();
int Random(int n);

// Test seam: draws come from `source` (called with n, must return 0..n-1);
// an empty function restores the generator.
void SetRandomSource(std::function<int(int)> source);

// Reproducible runs: every Randomize() seeds with `seed` instead of the clock;
// std::nullopt goes back to the clock.
void FixRandomSeed(std::optional<std::uint32_t> seed);
