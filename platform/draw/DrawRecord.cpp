/*
 * Keeps what was drawn as a list of steps, replays that list onto a surface, and compares two
 * lists by position to find the rectangles where they may differ. The drawing methods append
 * steps; Changed turns two lists into boxes, and Draw replays the steps, clipped to such boxes if
 * given. A copy step holds a reference to its image until LetGoOfImages or Clear. After
 * LetGoOfImages the list still compares, by ids and stamps, but its copies no longer draw, so
 * drawing has to come first.
 */
#include "platform/draw/DrawRecord.h"

#include <algorithm>
#include <utility>

#include "platform/draw/Raster.h"
#include "platform/draw/Regions.h"

// Counts from 1, so 0, the default stamp of a step, is never handed out.
std::uint64_t NextDrawStamp() {
  static std::uint64_t last = 0;  // drawing happens on the main thread only
  return ++last;
}

namespace {

bool SameRect(const SDL_Rect& one, const SDL_Rect& other) {
  return one.x == other.x && one.y == other.y && one.w == other.w && one.h == other.h;
}

// Edges are half-open: a box at x 0 with width 10 does not meet one at x 10, because 10 < 10
// fails.
bool Meets(const SDL_Rect& one, const SDL_Rect& other) {
  return one.x < other.x + other.w && other.x < one.x + one.w && one.y < other.y + other.h &&
         other.y < one.y + one.h;
}

void DrawStep(SDL_Surface* target, const TDrawStep& step) {
  switch (step.kind) {
    case TDrawStep::TKind::Fill:
      FillBox(target, step.box, step.ink);
      break;
    case TDrawStep::TKind::Copy: {
      // LetGoOfImages leaves a null source behind.
      if (step.source == nullptr) break;
      // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it
      // gets a copy and the step's box stays whole for the next area and for comparing.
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

// Leaves out `source`, which LetGoOfImages nulls in a record kept for comparing; sourceId and
// stamp stand for the image. Fields a kind does not use keep their defaults and so compare equal.
bool TDrawStep::SameAs(const TDrawStep& other) const {
  return kind == other.kind && SameRect(box, other.box) && ink == other.ink &&
         sourceId == other.sourceId && stamp == other.stamp && SameRect(part, other.part) &&
         a == other.a && b == other.b && c == other.c && d == other.d && width == other.width &&
         filled == other.filled && fill == other.fill;
}

TDrawRecord& TDrawRecord::operator=(TDrawRecord&& other) noexcept {
  if (this != &other) {
    // Gives back the images of the steps about to be replaced. The incoming steps bring their
    // references along, so no count changes for them.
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
  // Tested before the reference is taken: Add would drop an empty step silently and the count
  // would never come down again.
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
  // The box spans both ends, though the end point is not set: from (5, 2) to (1, 2) gives x 1,
  // width 5, height 1.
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
  // For [10, 20) and a pen of 3, reach is 3 and the box covers 7 to 22; DrawEllipse visits 8 to
  // 21.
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
      // Skipping is right only because a step's box holds every pixel the step may set; too small
      // a box would leave stale pixels.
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
    // Makes a second call harmless and tells DrawStep to skip the step.
    step.source = nullptr;
  }
}

void TDrawRecord::Clear() {
  // Must come before the steps go: a TDrawStep has no destructor that would give its reference
  // back.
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
  // Steps pair up by index alone. One inserted early shifts those after it, so they may all count
  // as changed: more is redrawn, but no changed pixel is missed.
  for (std::size_t i = 0; i < common; ++i) {
    if (last.steps_[i].SameAs(now.steps_[i])) continue;
    // A sprite that moved a few pixels: one box over where it was and is.
    SDL_Rect both;
    SDL_UnionRect(&last.steps_[i].box, &now.steps_[i].box, &both);
    add(both);
  }
  // At most one of these two loops runs: the longer list's extra steps have no partner, so their
  // own boxes count.
  for (std::size_t i = common; i < last.steps_.size(); ++i) add(last.steps_[i].box);
  for (std::size_t i = common; i < now.steps_.size(); ++i) add(now.steps_[i].box);
  return Separate(std::move(boxes));
}
