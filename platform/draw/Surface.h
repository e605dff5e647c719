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
//
// A surface that records (the display's back buffer) keeps what is drawn on
// it as a list (DrawRecord.h) until Commit(): then only the boxes where that
// list differs from the last one are drawn, clipped, and TakeChanged() says
// which they were, for the presenter to put only those. The pixels end as a
// full redraw would leave them. What cannot be compared is drawn whole: the
// first list, the first after new memory, and the first after someone was
// handed the pixels to write (Pixels()).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/draw/DrawRecord.h"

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

  // The pixels, everything drawn so far on them, to write: the next list is
  // drawn whole.
  SDL_Surface* Pixels();
  // The same to read: a presenter's or a test's look at the picture.
  const SDL_Surface* Picture();
  int Width() const { return pixels_->w; }
  int Height() const { return pixels_->h; }

  void SetRecording(bool recording);
  // Draws what was recorded since the last commit (see above).
  void Commit();
  // What changed on the pixels since the last call: false when it may be
  // anything (then `changed` is left empty); disjoint rectangles otherwise.
  bool TakeChanged(std::vector<SDL_Rect>& changed);

  // Test seam: while set, the surface refuses its canvas a drawing context.
  void SetRefuseDrawingContext(bool refuse) { refuseContext_ = refuse; }

 private:
  void Forget();  // the next list is drawn whole

  SDL_Surface* pixels_ = nullptr;
  const SDL_Surface* viewed_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  bool refuseContext_ = false;
  bool recording_ = false;
  TDrawRecord pending_;  // drawn since the last commit, not yet on the pixels
  TDrawRecord last_;     // what the last commit drew
  bool lastValid_ = false;
  bool changedAll_ = true;  // since TakeChanged
  std::vector<SDL_Rect> changed_;
};
