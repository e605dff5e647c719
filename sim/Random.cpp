/*
 * Every draw goes through Random, which asks a scripted source first and otherwise the one shared
 * generator, so the order of calls decides which caller gets which number.
 */
#include "sim/Random.h"

#include <cassert>
#include <chrono>
#include <random>

namespace {
std::mt19937 generator;
std::function<int(int)> scriptedSource;
std::optional<std::uint32_t> fixedSeed;
}  // namespace

void Randomize() {
  // A fixed seed restarts the same sequence on each call.
  if (fixedSeed) {
    generator.seed(*fixedSeed);
    return;
  }
  // Nanoseconds of the wall clock: two runs never start in the same one.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  // seed_seq works on 32-bit words, so the 64-bit tick count goes in as two halves.
  std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
  generator.seed(seed);
}

int Random(int n) {
  assert(n >= 1 && "Random needs a range of at least one value");
  if (scriptedSource) {
    const int value = scriptedSource(n);
    assert(value >= 0 && value < n && "a scripted draw must lie in 0..n-1");
    return value;
  }
  // Both bounds are inclusive, hence n - 1.
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

void SetRandomSource(std::function<int(int)> source) { scriptedSource = std::move(source); }

void FixRandomSeed(std::optional<std::uint32_t> seed) { fixedSeed = seed; }
