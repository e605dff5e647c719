#include "platform/draw/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/Errors.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/DrawRecord.h"
#include "platform/draw/Face.h"
#include "platform/draw/Raster.h"

TCanvas::TCanvas(SDL_Surface* target, std::function<bool()> takeContext)
    : target_(target), takeContext_(std::move(takeContext)) {}

TCanvas::~TCanvas() {
  if (glyphs_ != nullptr) SDL_FreeSurface(glyphs_);
}

void TCanvas::RequireContext() {
  if (!holdsContext_) {
    if (takeContext_ && !takeContext_()) throw EPlatformError("Canvas does not allow drawing");
    holdsContext_ = true;
  }
  stamp_ = NextDrawStamp();
}

void TCanvas::Release() { holdsContext_ = false; }

// `x`, `y`, `width`, `height` on the target, clipped to it in 64 bits (SDL adds
// the size to the position in int, which overflows near the ends of the
// range): where on the target, and which part of the source. False when
// nothing is left.
bool TCanvas::ClipToTarget(int x, int y, int width, int height, SDL_Rect& part,
                           SDL_Rect& where) const {
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + width, target_->w);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + height, target_->h);
  if (left >= right || top >= bottom) return false;
  part = {static_cast<int>(left - x), static_cast<int>(top - y), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
  where = {static_cast<int>(left), static_cast<int>(top), part.w, part.h};
  return true;
}

void TCanvas::Fill(const SDL_Rect& box, std::uint32_t pixel) {
  if (record_ != nullptr) {
    record_->Fill(box, pixel);
  } else {
    SDL_Rect area = box;
    SDL_FillRect(target_, &area, pixel);
  }
}

void TCanvas::Copy(SDL_Surface* source, const void* sourceId, std::uint64_t stamp, int x, int y) {
  SDL_Rect part;
  SDL_Rect where;
  if (!ClipToTarget(x, y, source->w, source->h, part, where)) return;
  if (record_ != nullptr) {
    record_->Copy(source, sourceId, stamp, part, where);
  } else {
    SDL_BlitSurface(source, &part, target_, &where);
  }
}

void TCanvas::MoveTo(int x, int y) {
  RequireContext();
  position_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  RequireContext();
  const SDL_Point from = position_;
  position_ = {x, y};
  const std::uint32_t pixel = MapColor(target_, Pen.Color);
  // Straight lines are rectangles one pixel thick: the fast path for the grid.
  if (from.y == y || from.x == x) {
    // The end point is excluded: the line covers [from, to) along its axis.
    SDL_Rect line;
    if (from.y == y) {
      line = x > from.x ? SDL_Rect{from.x, y, x - from.x, 1} : SDL_Rect{x + 1, y, from.x - x, 1};
    } else {
      line = y > from.y ? SDL_Rect{x, from.y, 1, y - from.y} : SDL_Rect{x, y + 1, 1, from.y - y};
    }
    if (line.w > 0 && line.h > 0) Fill(line, pixel);
    return;
  }
  if (record_ != nullptr) {
    record_->Line(from, position_, pixel);
  } else {
    DrawLine(target_, from, position_, pixel);
  }
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
  RequireContext();
  SDL_Surface* source = bitmap.SurfaceFor(target_->format->format);
  if (source == nullptr) return;
  Copy(source, &bitmap, bitmap.Stamp(), x, y);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireContext();
  if (text.empty()) return;
  // A frame writes the same line every time: its glyphs are rendered once and
  // reused while the text, size and colour stay the same.
  const int pixels = FontPixelSize(Font.Size);
  if (glyphs_ == nullptr || text != glyphsText_ || pixels != glyphsPixels_ ||
      Font.Color != glyphsInk_) {
    // The face is bold already: a bold request needs no synthetic emboldening.
    SDL_Surface* glyphs = RenderLine(text, pixels, {Font.Color.R, Font.Color.G, Font.Color.B, 255});
    if (glyphs_ != nullptr) SDL_FreeSurface(glyphs_);
    glyphs_ = glyphs;
    glyphsText_ = text;
    glyphsPixels_ = pixels;
    glyphsInk_ = Font.Color;
    glyphsStamp_ = NextDrawStamp();
  }
  if (Brush.Style == TBrushStyle::Solid) {
    Fill({x, y, glyphs_->w, glyphs_->h}, MapColor(target_, Brush.Color));
  }
  Copy(glyphs_, &glyphs_, glyphsStamp_, x, y);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  RequireContext();
  const std::uint32_t ink = MapColor(target_, Pen.Color);
  const std::uint32_t fill = MapColor(target_, Brush.Color);
  const bool filled = Brush.Style == TBrushStyle::Solid;
  if (record_ != nullptr) {
    record_->Ellipse(left, top, right, bottom, Pen.Width, ink, filled, fill);
  } else {
    DrawEllipse(target_, left, top, right, bottom, Pen.Width, ink, filled, fill);
  }
}
