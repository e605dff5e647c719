// The render tool's ball table file: ten lines of `x y vx vy color`, integers,
// velocities in -9..9, colours 0 red, 1 green, 2 blue.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kLargestTable = 64 * 1024;  // bytes; ten lines need a few hundred

// Reads the file at `path` (a regular file of at most kLargestTable bytes with no
// NUL byte) into the ball table; on failure says why in `error`, table untouched
// or partly filled.
bool LoadBalls(const std::string& path, std::string& error);

// The same for text already read; `name` is what messages call it.
bool ParseBallTable(const std::string& text, const std::string& name, std::string& error);
