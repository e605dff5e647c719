// TChangedTiles: where a picture changed since it was last looked at, found
// by comparing it with a copy of the last one in tiles, for a picture whose
// drawing cannot say what it changed.
//
//   const std::vector<SDL_Rect>& changed = tiles.Find(picture, /*all=*/false);
//   tiles.Forget();   // the next Find returns the whole picture
//
// Most rows are as they were: one comparison a row finds them; only a row
// that differs is looked at tile by tile, and the changed tiles of a band of
// rows are returned as runs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

class TChangedTiles {
 public:
  static constexpr int kTile = 16;  // picture pixels a side of a compared tile

  // Picture rectangles (32 bits a pixel) that changed since the last Find;
  // the whole picture at the first, after Forget, at a new size, or with `all`.
  const std::vector<SDL_Rect>& Find(const SDL_Surface* picture, bool all);
  void Forget() { last_.clear(); }

 private:
  std::vector<std::uint32_t> last_;  // the picture as last looked at
  std::vector<SDL_Rect> dirty_;      // what Find returns
  std::vector<char> changed_;        // of one band of tiles
};
