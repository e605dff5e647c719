#include "platform/draw/TileCompare.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint32_t* Row(const SDL_Surface* surface, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

// Inline: a library call for every tile of every row
// costs more than the comparing.
bool Differ(const std::uint32_t* a, const std::uint32_t* b, int pixels) {
  std::uint32_t difference = 0;
  for (int i = 0; i < pixels; ++i) difference |= a[i] ^ b[i];
  return difference != 0;
}

}  // namespace

const std::vector<SDL_Rect>& TChangedTiles::Find(const SDL_Surface* picture, bool all) {
  dirty_.clear();
  const int w = picture->w;
  const int h = picture->h;
  const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (all || last_.size() != size) {
    last_.resize(size);
    for (int y = 0; y < h; ++y) {
      std::memcpy(&last_[static_cast<std::size_t>(y) * w], Row(picture, y),
                  static_cast<std::size_t>(w) * 4);
    }
    dirty_.push_back({0, 0, w, h});
    return dirty_;
  }
  // Most rows are as they were: one comparison a row finds them; only a row
  // that differs is looked at tile by tile.
  const int across = (w + kTile - 1) / kTile;
  std::vector<char>& changed = changed_;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int top = 0; top < h; top += kTile) {
    const int rows = std::min(kTile, h - top);
    changed.assign(static_cast<std::size_t>(across), 0);
    for (int y = top; y < top + rows; ++y) {
      std::uint32_t* kept = &last_[static_cast<std::size_t>(y) * w];
      const std::uint32_t* now = Row(picture, y);
      if (std::memcmp(kept, now, rowBytes) == 0) continue;
      // Only the changed tiles are kept anew: a tile known to have changed
      // is copied without looking.
      for (int tile = 0; tile < across; ++tile) {
        const int left = tile * kTile;
        const int columns = std::min(kTile, w - left);
        if (changed[tile] != 0 || Differ(kept + left, now + left, columns)) {
          changed[tile] = 1;
          std::memcpy(kept + left, now + left, static_cast<std::size_t>(columns) * 4);
        }
      }
    }
    for (int tile = 0; tile < across;) {
      if (changed[tile] == 0) {
        ++tile;
        continue;
      }
      const int start = tile;
      while (tile < across && changed[tile] != 0) ++tile;
      dirty_.push_back({start * kTile, top, std::min(tile * kTile, w) - start * kTile, rows});
    }
  }
  return dirty_;
}
