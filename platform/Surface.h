// TDirectDrawSurface: the back buffer, an image in system memory with one canvas.
//
// Fill(pixel) sets every pixel to a raw value of the surface's format (0 is
// black). The canvas is made at the first Canvas() call and lives as long as the
// surface. While the canvas holds a drawing context, the surface is neither
// filled nor presented; Release() on the canvas gives the context back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/Canvas.h"

class TDirectDrawSurface {
 public:
  TDirectDrawSurface(int width, int height);  // black; throws "Surface cannot be made"
  ~TDirectDrawSurface();
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  void Fill(std::uint32_t pixel);
  TCanvas& Canvas();
  bool InUse() const { return canvas_ && canvas_->HoldsContext(); }

  SDL_Surface* Pixels() const { return pixels_; }
  int Width() const { return pixels_->w; }
  int Height() const { return pixels_->h; }

  // Test seam: while set, the surface refuses its canvas a drawing context.
  void SetRefuseDrawingContext(bool refuse) { refuseContext_ = refuse; }

 private:
  SDL_Surface* pixels_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  bool refuseContext_ = false;
};
