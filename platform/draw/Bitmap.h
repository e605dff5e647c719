// TBitmap: an image in memory with its own canvas.
//
// Giving it a size (width, then height) makes every pixel white. A transparent
// bitmap is drawn without its pixels of TransparentColor; the runs of those
// pixels are worked out at its first draw after each change (SurfaceFor).
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/draw/Canvas.h"
#include "platform/draw/Graphics.h"

enum class TPixelFormat { Device, Bits24 };

class TBitmap {
 public:
  TBitmap() = default;
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width);
  void SetHeight(int height);
  void SetTransparent(bool transparent);
  void SetTransparentColor(TColor color);
  // Device: the screen's format when the bitmap was made; Bits24: 3 bytes a pixel.
  void SetPixelFormat(TPixelFormat format);

  TCanvas& Canvas();
  // The pixels, ready to be copied onto a canvas (nullptr while empty).
  SDL_Surface* Surface();
  // The same, for a copy onto a target of `targetFormat`. A transparent
  // bitmap is drawn from a copy of itself with its colour key's runs worked
  // out (SDL's RLE), made again only when its picture changed; a 24-bit one's
  // copy is in the target's 32-bit format, as SDL draws by runs only between
  // surfaces of one format. The copy holds exactly the same colours.
  SDL_Surface* SurfaceFor(std::uint32_t targetFormat);
  // Changes whenever the picture may have: its size, format, transparency or
  // what its canvas drew.
  std::uint64_t Stamp() const;

 private:
  void Resize(int width, int height);
  void ApplyTransparency();

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = false;
  TColor transparentColor_ = clWhite;
  std::uint32_t format_ = ScreenPixelFormat();
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* copy_ = nullptr;  // SurfaceFor's, in copyFormat_, of the picture at copyStamp_
  std::uint32_t copyFormat_ = 0;
  std::uint64_t copyStamp_ = 0;
  std::unique_ptr<TCanvas> canvas_;
  std::uint64_t stamp_ = 0;
};
