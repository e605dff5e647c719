#include "platform/draw/Regions.h"

#include <algorithm>

namespace {

long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

// The parts of `from` outside `hole` (which it meets): up to four rectangles.
void AddOutside(const SDL_Rect& from, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
  const int top = std::max(from.y, hole.y);
  const int bottom = std::min(from.y + from.h, hole.y + hole.h);
  if (hole.y > from.y) out.push_back({from.x, from.y, from.w, hole.y - from.y});
  if (hole.y + hole.h < from.y + from.h) {
    out.push_back({from.x, hole.y + hole.h, from.w, from.y + from.h - hole.y - hole.h});
  }
  if (hole.x > from.x) out.push_back({from.x, top, hole.x - from.x, bottom - top});
  if (hole.x + hole.w < from.x + from.w) {
    out.push_back({hole.x + hole.w, top, from.x + from.w - hole.x - hole.w, bottom - top});
  }
}

}  // namespace

std::vector<SDL_Rect> Separate(std::vector<SDL_Rect> rects) {
  std::erase_if(rects, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < rects.size() && !changed; ++i) {
      for (std::size_t j = i + 1; j < rects.size() && !changed; ++j) {
        SDL_Rect overlap;
        if (!SDL_IntersectRect(&rects[i], &rects[j], &overlap)) continue;
        SDL_Rect both;
        SDL_UnionRect(&rects[i], &rects[j], &both);
        const SDL_Rect second = rects[j];
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        // One rectangle around both where it is not much larger than they
        // are (a sprite that moved, two that overlap); elsewhere the second
        // loses what the first covers.
        if (Area(both) * 2 <= (Area(rects[i]) + Area(second) - Area(overlap)) * 3) {
          rects[i] = both;
        } else {
          AddOutside(second, overlap, rects);
        }
        changed = true;
      }
    }
  }
  return rects;
}
