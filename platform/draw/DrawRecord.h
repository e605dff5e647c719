// TDrawRecord: what was drawn on a surface, kept to find what a frame changed.
//
// Every drawing on the back buffer sets pixels (fills, lines, copies of
// images, text, ellipses; none blends). A frame is a list of such steps. Where
// the list of a frame and the list of the last one differ only in some steps,
// only the boxes those steps touch (in either frame) can differ: at any pixel
// outside them the same steps run in the same order, so the last one of them
// that sets it sets the same value as last time, and where none sets it the
// pixel keeps what it has. So the new frame is drawn, clipped, only inside the
// boxes that differ, and every pixel ends as a full redraw would leave it.
//
//   record.Fill(box, pixel) / .Copy(...) / .Line(...) / .Ellipse(...)
//   changed = Changed(last, now, bounds)   around the boxes that differ, not overlapping
//   now.Draw(target, changed)              each step, clipped to each of them
//   now.Draw(target)                       each step, whole
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// A value no earlier change of any image had: images carry the one of their
// last change, so a copy of an image is the same step only while it is unchanged.
std::uint64_t NextDrawStamp();

struct TDrawStep {
  enum class TKind { Fill, Copy, Line, Ellipse };
  TKind kind = TKind::Fill;
  SDL_Rect box{0, 0, 0, 0};  // every pixel it may set
  std::uint32_t ink = 0;
  // Copy: the image (held while the step waits to be drawn), its part, stamp.
  SDL_Surface* source = nullptr;
  const void* sourceId = nullptr;
  std::uint64_t stamp = 0;
  SDL_Rect part{0, 0, 0, 0};
  // Line: from (a, b) to (c, d), end excluded. Ellipse: [a, c) x [b, d), pen
  // width, and the inside's pixel where the brush is solid.
  int a = 0, b = 0, c = 0, d = 0;
  int width = 0;
  bool filled = false;
  std::uint32_t fill = 0;

  bool SameAs(const TDrawStep& other) const;
};

class TDrawRecord {
 public:
  TDrawRecord() = default;
  ~TDrawRecord() { Clear(); }
  TDrawRecord(const TDrawRecord&) = delete;
  TDrawRecord& operator=(const TDrawRecord&) = delete;
  TDrawRecord(TDrawRecord&& other) noexcept : steps_(std::move(other.steps_)) {}
  TDrawRecord& operator=(TDrawRecord&& other) noexcept;

  void Fill(const SDL_Rect& box, std::uint32_t pixel);
  // `where` and `part` already clipped to the target; the image is held until
  // the step has been drawn.
  void Copy(SDL_Surface* source, const void* sourceId, std::uint64_t stamp, const SDL_Rect& part,
            const SDL_Rect& where);
  void Line(SDL_Point from, SDL_Point to, std::uint32_t pixel);
  void Ellipse(int left, int top, int right, int bottom, int penWidth, std::uint32_t ink,
               bool filled, std::uint32_t fill);

  bool Empty() const { return steps_.empty(); }
  std::size_t Size() const { return steps_.size(); }
  // Draws every step whole, or clipped to each of `within` (disjoint).
  void Draw(SDL_Surface* target) const;
  void Draw(SDL_Surface* target, const std::vector<SDL_Rect>& within) const;
  // Lets go of the images: the record is kept only to be compared.
  void LetGoOfImages();
  void Clear();

  // Where `now` may set pixels other than `last` did, within `bounds`: a
  // few rectangles that do not overlap.
  friend std::vector<SDL_Rect> Changed(const TDrawRecord& last, const TDrawRecord& now,
                                       const SDL_Rect& bounds);

 private:
  void Add(TDrawStep step);
  std::vector<TDrawStep> steps_;
};
