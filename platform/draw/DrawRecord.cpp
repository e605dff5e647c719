#include "platform/draw/DrawRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/draw/Graphics.h"

std::uint64_t NextDrawStamp() {
  static std::uint64_t last = 0;  // drawing happens on the main thread only
  return ++last;
}

namespace {

bool SameRect(const SDL_Rect& one, const SDL_Rect& other) {
  return one.x == other.x && one.y == other.y && one.w == other.w && one.h == other.h;
}

bool Meets(const SDL_Rect& one, const SDL_Rect& other) {
  return one.x < other.x + other.w && other.x < one.x + one.w && one.y < other.y + other.h &&
         other.y < one.y + one.h;
}

// Locks a surface for direct pixel access for as long as it lives.
class PixelLock {
 public:
  explicit PixelLock(SDL_Surface* surface) : surface_(surface) {
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  }
  ~PixelLock() {
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  PixelLock(const PixelLock&) = delete;
  PixelLock& operator=(const PixelLock&) = delete;

 private:
  SDL_Surface* surface_;
};

bool InClip(const SDL_Surface* target, int x, int y) {
  const SDL_Rect& clip = target->clip_rect;
  return x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h;
}

// A fill within the clip rectangle. SDL's own writes past the cache, which
// is right for a whole screen but not for the small boxes of a frame's
// changes: the sprites copied over them next would read it all back.
void FillBox(SDL_Surface* target, const SDL_Rect& box, std::uint32_t pixel) {
  SDL_Rect area;
  if (!SDL_IntersectRect(&box, &target->clip_rect, &area)) return;
  if (target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target)) {
    SDL_FillRect(target, &area, pixel);
    return;
  }
  auto* row = static_cast<Uint8*>(target->pixels) +
              static_cast<std::ptrdiff_t>(area.y) * target->pitch + area.x * 4;
  const bool bytesAlike = pixel == (pixel & 0xff) * 0x01010101u;  // black, above all
  for (int y = 0; y < area.h; ++y, row += target->pitch) {
    if (bytesAlike) {
      std::memset(row, static_cast<int>(pixel & 0xff), static_cast<std::size_t>(area.w) * 4);
    } else {
      std::fill_n(reinterpret_cast<std::uint32_t*>(row), area.w, pixel);
    }
  }
}

void DrawStep(SDL_Surface* target, const TDrawStep& step) {
  switch (step.kind) {
    case TDrawStep::TKind::Fill:
      FillBox(target, step.box, step.ink);
      break;
    case TDrawStep::TKind::Copy: {
      if (step.source == nullptr) break;
      SDL_Rect where = step.box;
      SDL_BlitSurface(step.source, &step.part, target, &where);
      break;
    }
    case TDrawStep::TKind::Line:
      DrawLine(target, {step.a, step.b}, {step.c, step.d}, step.ink);
      break;
    case TDrawStep::TKind::Ellipse:
      DrawEllipse(target, step.a, step.b, step.c, step.d, step.width, step.ink, step.filled,
                  step.fill);
      break;
  }
}

}  // namespace

bool TDrawStep::SameAs(const TDrawStep& other) const {
  return kind == other.kind && SameRect(box, other.box) && ink == other.ink &&
         sourceId == other.sourceId && stamp == other.stamp && SameRect(part, other.part) &&
         a == other.a && b == other.b && c == other.c && d == other.d && width == other.width &&
         filled == other.filled && fill == other.fill;
}

TDrawRecord& TDrawRecord::operator=(TDrawRecord&& other) noexcept {
  if (this != &other) {
    Clear();
    steps_ = std::move(other.steps_);
    other.steps_.clear();
  }
  return *this;
}

void TDrawRecord::Add(TDrawStep step) {
  if (step.box.w > 0 && step.box.h > 0) steps_.push_back(step);
}

void TDrawRecord::Fill(const SDL_Rect& box, std::uint32_t pixel) {
  TDrawStep step;
  step.kind = TDrawStep::TKind::Fill;
  step.box = box;
  step.ink = pixel;
  Add(step);
}

void TDrawRecord::Copy(SDL_Surface* source, const void* sourceId, std::uint64_t stamp,
                       const SDL_Rect& part, const SDL_Rect& where) {
  if (source == nullptr || where.w <= 0 || where.h <= 0) return;
  TDrawStep step;
  step.kind = TDrawStep::TKind::Copy;
  step.box = where;
  step.source = source;
  step.sourceId = sourceId;
  step.stamp = stamp;
  step.part = part;
  ++source->refcount;  // given back by LetGoOfImages
  steps_.push_back(step);
}

void TDrawRecord::Line(SDL_Point from, SDL_Point to, std::uint32_t pixel) {
  TDrawStep step;
  step.kind = TDrawStep::TKind::Line;
  step.box = {std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
              std::abs(to.y - from.y) + 1};
  step.ink = pixel;
  step.a = from.x;
  step.b = from.y;
  step.c = to.x;
  step.d = to.y;
  Add(step);
}

void TDrawRecord::Ellipse(int left, int top, int right, int bottom, int penWidth, std::uint32_t ink,
                          bool filled, std::uint32_t fill) {
  if (right - left < 1 || bottom - top < 1) return;
  const int reach = penWidth / 2 + 2;  // the pen's half width, rounded well out
  TDrawStep step;
  step.kind = TDrawStep::TKind::Ellipse;
  step.box = {left - reach, top - reach, right - left + 2 * reach, bottom - top + 2 * reach};
  step.ink = ink;
  step.a = left;
  step.b = top;
  step.c = right;
  step.d = bottom;
  step.width = penWidth;
  step.filled = filled;
  step.fill = fill;
  Add(step);
}

void TDrawRecord::Draw(SDL_Surface* target) const {
  for (const TDrawStep& step : steps_) DrawStep(target, step);
}

void TDrawRecord::Draw(SDL_Surface* target, const std::vector<SDL_Rect>& within) const {
  SDL_Rect whole;
  SDL_GetClipRect(target, &whole);
  for (const SDL_Rect& area : within) {
    SDL_SetClipRect(target, &area);
    for (const TDrawStep& step : steps_) {
      if (Meets(step.box, area)) DrawStep(target, step);
    }
  }
  SDL_SetClipRect(target, &whole);
}

// SDL_FreeSurface forgets how the image is copied (for a colour-keyed
// sprite, its runs, worked out again at the next copy) even when it only
// counts a reference down: the count goes down by hand while the owner holds
// the image too.
void TDrawRecord::LetGoOfImages() {
  for (TDrawStep& step : steps_) {
    if (step.source == nullptr) continue;
    if (step.source->refcount > 1) {
      --step.source->refcount;
    } else {
      SDL_FreeSurface(step.source);
    }
    step.source = nullptr;
  }
}

void TDrawRecord::Clear() {
  LetGoOfImages();
  steps_.clear();
}

std::vector<SDL_Rect> Changed(const TDrawRecord& last, const TDrawRecord& now,
                              const SDL_Rect& bounds) {
  std::vector<SDL_Rect> boxes;
  const auto add = [&](SDL_Rect box) {
    SDL_Rect inside;
    if (SDL_IntersectRect(&box, &bounds, &inside)) boxes.push_back(inside);
  };
  const std::size_t common = std::min(last.steps_.size(), now.steps_.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (last.steps_[i].SameAs(now.steps_[i])) continue;
    // A sprite that moved a few pixels: one box over where it was and is.
    SDL_Rect both;
    SDL_UnionRect(&last.steps_[i].box, &now.steps_[i].box, &both);
    add(both);
  }
  for (std::size_t i = common; i < last.steps_.size(); ++i) add(last.steps_[i].box);
  for (std::size_t i = common; i < now.steps_.size(); ++i) add(now.steps_[i].box);
  return Separate(std::move(boxes));
}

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

void DrawLine(SDL_Surface* target, SDL_Point from, SDL_Point to, std::uint32_t pixel) {
  PixelLock lock(target);
  int cx = from.x;
  int cy = from.y;
  const int dx = std::abs(to.x - cx);
  const int dy = -std::abs(to.y - cy);
  const int sx = cx < to.x ? 1 : -1;
  const int sy = cy < to.y ? 1 : -1;
  int err = dx + dy;
  while (cx != to.x || cy != to.y) {
    if (InClip(target, cx, cy)) WritePixel(target, cx, cy, pixel);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
}

void DrawEllipse(SDL_Surface* target, int left, int top, int right, int bottom, int penWidth,
                 std::uint32_t ink, bool filled, std::uint32_t fill) {
  if (right - left < 1 || bottom - top < 1) return;
  // The path runs through the centres of the box's outermost pixels.
  const double cx = (left + right - 1) / 2.0;
  const double cy = (top + bottom - 1) / 2.0;
  const double rx = (right - 1 - left) / 2.0;
  const double ry = (bottom - 1 - top) / 2.0;
  const double half = penWidth / 2.0;
  const SDL_Rect& clip = target->clip_rect;
  const int x0 = std::max(clip.x, static_cast<int>(std::floor(cx - rx - half)));
  const int x1 = std::min(clip.x + clip.w - 1, static_cast<int>(std::ceil(cx + rx + half)));
  const int y0 = std::max(clip.y, static_cast<int>(std::floor(cy - ry - half)));
  const int y1 = std::min(clip.y + clip.h - 1, static_cast<int>(std::ceil(cy + ry + half)));
  PixelLock lock(target);
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      const double dx = px - cx;
      const double dy = py - cy;
      // Signed distance from the path: exact for circles, first-order otherwise.
      double distance;
      if (rx == ry) {
        distance = std::sqrt(dx * dx + dy * dy) - rx;
      } else {
        const double g = dx * dx / (rx * rx) + dy * dy / (ry * ry) - 1.0;
        const double gradient = 2.0 * std::hypot(dx / (rx * rx), dy / (ry * ry));
        distance = gradient > 0 ? g / gradient : -std::min(rx, ry);
      }
      if (std::abs(distance) < half) {
        WritePixel(target, px, py, ink);
      } else if (distance < 0 && filled) {
        WritePixel(target, px, py, fill);
      }
    }
  }
}
