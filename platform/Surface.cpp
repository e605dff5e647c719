#include "platform/Surface.h"

#include "platform/Errors.h"

TDirectDrawSurface::TDirectDrawSurface(int width, int height) {
  pixels_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (pixels_ == nullptr) throw EPlatformError("Surface cannot be made");
  SDL_SetSurfaceBlendMode(pixels_, SDL_BLENDMODE_NONE);
  SDL_FillRect(pixels_, nullptr, 0);
}

TDirectDrawSurface::~TDirectDrawSurface() {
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
