/*
 * Keeps a picture in an SDL surface, with a canvas made on demand to paint on it and, for
 * transparent drawing, a cached run-length copy. The surface exists only while both sizes are
 * positive. Changes of size, format or transparency renew the stamp, and painting renews the
 * canvas's own; SurfaceFor compares the combined stamp to tell whether its copy is still current.
 * A resize or format change that replaces the surface also ends the canvas, so a reference from
 * Canvas() must not be kept across one.
 */
#include "platform/draw/Bitmap.h"

#include <algorithm>

#include "platform/base/Errors.h"
#include "platform/draw/DrawRecord.h"

TBitmap::~TBitmap() {
  canvas_.reset();
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  if (copy_ != nullptr) SDL_FreeSurface(copy_);
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }

void TBitmap::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  stamp_ = NextDrawStamp();
  // The canvas holds a bare pointer to the surface: kept past this point, it would paint on freed
  // pixels.
  canvas_.reset();
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  width_ = width;
  height_ = height;
  // On a new bitmap SetWidth(64) gives 64 by 0 and stops here; SetHeight(32) then allocates 64 by
  // 32. Old pixels are not carried over.
  if (width_ <= 0 || height_ <= 0) return;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 0, format_);
  if (surface_ == nullptr) throw EPlatformError("Out of system resources");
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  SDL_FillRect(surface_, nullptr, MapColor(surface_, clWhite));
  ApplyTransparency();
}

void TBitmap::SetTransparent(bool transparent) {
  transparent_ = transparent;
  ApplyTransparency();
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  ApplyTransparency();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  const std::uint32_t wanted = format == TPixelFormat::Bits24
                                   ? static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB24)
                                   : ScreenPixelFormat();
  if (wanted == format_) return;
  format_ = wanted;
  if (surface_ == nullptr) return;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface_, format_, 0);
  if (converted == nullptr) throw EPlatformError("Out of system resources");
  canvas_.reset();
  SDL_FreeSurface(surface_);
  surface_ = converted;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  // The key is a pixel value of one format, so it is mapped afresh for the converted surface.
  ApplyTransparency();
}

void TBitmap::ApplyTransparency() {
  stamp_ = NextDrawStamp();
  if (surface_ == nullptr) return;
  // The runs go on SurfaceFor's copy: SDL frees a surface's pixels once it
  // has worked out its runs, and this one's canvas may paint on.
  SDL_SetColorKey(surface_, transparent_ ? SDL_TRUE : SDL_FALSE,
                  transparent_ ? MapColor(surface_, transparentColor_) : 0);
}

TCanvas& TBitmap::Canvas() {
  if (surface_ == nullptr) throw EPlatformError("Canvas does not allow drawing");
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(surface_);
  return *canvas_;
}

SDL_Surface* TBitmap::Surface() { return surface_; }

SDL_Surface* TBitmap::SurfaceFor(std::uint32_t targetFormat) {
  // An opaque bitmap needs no runs and is drawn straight from its own surface.
  if (surface_ == nullptr || !transparent_) return surface_;
  const bool widened = SDL_BYTESPERPIXEL(format_) == 3 && (targetFormat == SDL_PIXELFORMAT_RGB888 ||
                                                           targetFormat == SDL_PIXELFORMAT_BGR888);
  const std::uint32_t wanted = widened ? targetFormat : format_;
  if (copy_ != nullptr && copyFormat_ == wanted && copyStamp_ == Stamp()) return copy_;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, wanted, 0);
  if (copy == nullptr) throw EPlatformError("Out of system resources");
  SDL_SetSurfaceBlendMode(copy, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(copy, SDL_TRUE, MapColor(copy, transparentColor_));
  SDL_SetSurfaceRLE(copy, 1);
  if (copy_ != nullptr) SDL_FreeSurface(copy_);  // a frame's record keeps its own reference
  copy_ = copy;
  copyFormat_ = wanted;
  copyStamp_ = Stamp();
  return copy_;
}

std::uint64_t TBitmap::Stamp() const {
  // With 7 here and 9 on the canvas the result is 9, so a copy made at 7 is rebuilt.
  return std::max(stamp_, canvas_ ? canvas_->Stamp() : std::uint64_t{0});
}
