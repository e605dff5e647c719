#include "platform/Canvas.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Errors.h"

// The canvas's one face, embedded in the executable (res/Font.S).
extern "C" const unsigned char zorvane_font_data[];
extern "C" const unsigned long long zorvane_font_size;

namespace {

// Opened once per pixel size and kept until the process ends.
class FontCache {
 public:
  ~FontCache() {
    for (auto& [pixels, font] : fonts_) TTF_CloseFont(font);
    if (!fonts_.empty()) TTF_Quit();
  }

  TTF_Font* OfSize(int pixels) {
    if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      throw EPlatformError(std::string("Font cannot be loaded: ") + TTF_GetError());
    }
    SDL_RWops* data = SDL_RWFromConstMem(zorvane_font_data, static_cast<int>(zorvane_font_size));
    TTF_Font* font = data != nullptr ? TTF_OpenFontRW(data, 1, pixels) : nullptr;
    if (font == nullptr) {
      throw EPlatformError(std::string("Font cannot be loaded: ") + TTF_GetError());
    }
    TTF_SetFontHinting(font, TTF_HINTING_MONO);  // crisp one-bit glyphs at 11 pixels
    fonts_.emplace(pixels, font);
    return font;
  }

 private:
  std::map<int, TTF_Font*> fonts_;
};

TTF_Font* FontOfSize(int pixels) {
  static FontCache cache;
  return cache.OfSize(pixels);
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

}  // namespace

int FontPixelSize(int points) { return (points * kLogicalPixelsPerInch + 36) / 72; }

TCanvas::TCanvas(SDL_Surface* target, std::function<bool()> takeContext)
    : target_(target), takeContext_(std::move(takeContext)) {}

TCanvas::~TCanvas() {
  if (glyphs_ != nullptr) SDL_FreeSurface(glyphs_);
}

void TCanvas::RequireContext() {
  if (holdsContext_) return;
  if (takeContext_ && !takeContext_()) throw EPlatformError("Canvas does not allow drawing");
  holdsContext_ = true;
}

void TCanvas::Release() { holdsContext_ = false; }

void TCanvas::PutPixel(int x, int y, std::uint32_t pixel) {
  if (x < 0 || y < 0 || x >= target_->w || y >= target_->h) return;
  WritePixel(target_, x, y, pixel);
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
    if (line.w > 0 && line.h > 0) SDL_FillRect(target_, &line, pixel);
    return;
  }
  PixelLock lock(target_);
  int cx = from.x;
  int cy = from.y;
  const int dx = std::abs(x - cx);
  const int dy = -std::abs(y - cy);
  const int sx = cx < x ? 1 : -1;
  const int sy = cy < y ? 1 : -1;
  int err = dx + dy;
  while (cx != x || cy != y) {
    PutPixel(cx, cy, pixel);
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

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
  RequireContext();
  SDL_Surface* source = bitmap.Surface();
  if (source == nullptr) return;
  // Clipped here, in 64 bits: SDL adds the bitmap's size to the position in
  // int, which overflows for positions near the ends of the range.
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + source->w, target_->w);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + source->h, target_->h);
  if (left >= right || top >= bottom) return;
  SDL_Rect part{static_cast<int>(left - x), static_cast<int>(top - y),
                static_cast<int>(right - left), static_cast<int>(bottom - top)};
  SDL_Rect where{static_cast<int>(left), static_cast<int>(top), part.w, part.h};
  SDL_BlitSurface(source, &part, target_, &where);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireContext();
  if (text.empty()) return;
  // A frame writes the same line every time: its glyphs are rendered once and
  // reused while the text, size and colour stay the same.
  const int pixels = FontPixelSize(Font.Size);
  if (glyphs_ == nullptr || text != glyphsText_ || pixels != glyphsPixels_ ||
      Font.Color != glyphsInk_) {
    TTF_Font* font = FontOfSize(pixels);
    // The face is bold already: a bold request needs no synthetic emboldening.
    const SDL_Color ink{Font.Color.R, Font.Color.G, Font.Color.B, 255};
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, text.c_str(), ink);
    if (glyphs == nullptr) {
      throw EPlatformError(std::string("Text cannot be drawn: ") + TTF_GetError());
    }
    if (glyphs_ != nullptr) SDL_FreeSurface(glyphs_);
    glyphs_ = glyphs;
    glyphsText_ = text;
    glyphsPixels_ = pixels;
    glyphsInk_ = Font.Color;
  }
  SDL_Rect cells{x, y, glyphs_->w, glyphs_->h};
  if (Brush.Style == TBrushStyle::Solid)
    SDL_FillRect(target_, &cells, MapColor(target_, Brush.Color));
  SDL_BlitSurface(glyphs_, nullptr, target_, &cells);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  RequireContext();
  if (right - left < 1 || bottom - top < 1) return;
  // The path runs through the centres of the box's outermost pixels.
  const double cx = (left + right - 1) / 2.0;
  const double cy = (top + bottom - 1) / 2.0;
  const double rx = (right - 1 - left) / 2.0;
  const double ry = (bottom - 1 - top) / 2.0;
  const double half = Pen.Width / 2.0;
  const std::uint32_t ink = MapColor(target_, Pen.Color);
  const std::uint32_t fill = MapColor(target_, Brush.Color);
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - rx - half)));
  const int x1 = std::min(target_->w - 1, static_cast<int>(std::ceil(cx + rx + half)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - ry - half)));
  const int y1 = std::min(target_->h - 1, static_cast<int>(std::ceil(cy + ry + half)));
  PixelLock lock(target_);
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
        WritePixel(target_, px, py, ink);
      } else if (distance < 0 && Brush.Style == TBrushStyle::Solid) {
        WritePixel(target_, px, py, fill);
      }
    }
  }
}
