/*
 * Keeps one 32-bit image, either its own memory or a view into another surface, and makes a canvas
 * for it on first use. Attach() does the placing for construction and for later moves alike.
 */
#include "platform/Surface.h"

#include <cassert>

#include "platform/Errors.h"

TDirectDrawSurface::TDirectDrawSurface(int width, int height)
    : TDirectDrawSurface(nullptr, SDL_Rect{0, 0, width, height}) {}

TDirectDrawSurface::TDirectDrawSurface(SDL_Surface* memory, const SDL_Rect& area) {
  Attach(memory, area);
}

void TDirectDrawSurface::Attach(SDL_Surface* memory, const SDL_Rect& area) {
  assert(!InUse() && "the back buffer's memory changes only between frames");
  const bool fits = memory != nullptr && memory->format->BytesPerPixel == 4 && area.x >= 0 &&
                    area.y >= 0 && area.x + area.w <= memory->w && area.y + area.h <= memory->h;
  SDL_Surface* pixels = nullptr;
  if (fits) {
    auto* first = static_cast<Uint8*>(memory->pixels) + area.y * memory->pitch + area.x * 4;
    // SDL copies nothing here: `memory` must outlive the view, and its pitch steps over the rest
    // of each row.
    pixels = SDL_CreateRGBSurfaceWithFormatFrom(first, area.w, area.h, 32, memory->pitch,
                                                memory->format->format);
  } else {
    pixels = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGB888);
  }
  // Thrown before any member changes, so the old pixels stay in place.
  if (pixels == nullptr) throw EPlatformError("Surface cannot be made");
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  SDL_FillRect(pixels, nullptr, 0);
  SDL_FreeSurface(pixels_);  // over another's memory, this frees only the description
  pixels_ = pixels;
  viewed_ = fits ? memory : nullptr;
  // The canvas outlives the move and must stop pointing at the freed surface.
  if (canvas_) canvas_->SetTarget(pixels_);
}

TDirectDrawSurface::~TDirectDrawSurface() {
  // The canvas draws on pixels_, so it goes first.
  canvas_.reset();
  SDL_FreeSurface(pixels_);
}

void TDirectDrawSurface::Fill(std::uint32_t pixel) {
  if (InUse()) return;  // a fill waits for the drawing context to come back
  SDL_FillRect(pixels_, nullptr, pixel);
}

TCanvas& TDirectDrawSurface::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(pixels_, [this] { return !refuseContext_; });
  }
  return *canvas_;
}
