// TDirectDrawSurface: the back buffer, an image in system memory with one canvas.
//
// Its pixels are memory of its own, or an area of another surface's memory: the
// display puts the back buffer inside the window's framebuffer, so a frame is
// drawn straight into what the X server copies to the screen.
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
  // Black; each throws "Surface cannot be made".
  TDirectDrawSurface(int width, int height);
  // Over `area` of `memory`, when the area lies inside it and it has 4 bytes a
  // pixel; memory of its own of the area's size otherwise.
  TDirectDrawSurface(SDL_Surface* memory, const SDL_Rect& area);
  ~TDirectDrawSurface();
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  void Fill(std::uint32_t pixel);
  TCanvas& Canvas();
  bool InUse() const { return canvas_ && canvas_->HoldsContext(); }

  // Onto new memory after the old was lost, as the constructor places it; black
  // again. The canvas and its settings stay. Never while the context is out.
  void Attach(SDL_Surface* memory, const SDL_Rect& area);
  // True when the pixels are an area of `memory`.
  bool Views(const SDL_Surface* memory) const { return memory != nullptr && viewed_ == memory; }
  bool Viewing() const { return viewed_ != nullptr; }

  SDL_Surface* Pixels() const { return pixels_; }
  int Width() const { return pixels_->w; }
  int Height() const { return pixels_->h; }

  // Test seam: while set, the surface refuses its canvas a drawing context.
  void SetRefuseDrawingContext(bool refuse) { refuseContext_ = refuse; }

 private:
  SDL_Surface* pixels_ = nullptr;
  const SDL_Surface* viewed_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  bool refuseContext_ = false;
};
