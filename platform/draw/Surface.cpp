#include "platform/draw/Surface.h"

#include <cassert>

#include "platform/base/Errors.h"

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
    pixels = SDL_CreateRGBSurfaceWithFormatFrom(first, area.w, area.h, 32, memory->pitch,
                                                memory->format->format);
  } else {
    pixels = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGB888);
  }
  if (pixels == nullptr) throw EPlatformError("Surface cannot be made");
  SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
  SDL_FillRect(pixels, nullptr, 0);
  SDL_FreeSurface(pixels_);  // over another's memory, this frees only the description
  pixels_ = pixels;
  viewed_ = fits ? memory : nullptr;
  if (canvas_) canvas_->SetTarget(pixels_);
  pending_.Clear();  // drawn for the old memory; the frame is drawn whole next
  Forget();
}

void TDirectDrawSurface::Forget() {
  last_.Clear();
  lastValid_ = false;
  changedAll_ = true;
  changed_.clear();
}

TDirectDrawSurface::~TDirectDrawSurface() {
  canvas_.reset();
  SDL_FreeSurface(pixels_);
}

void TDirectDrawSurface::Fill(std::uint32_t pixel) {
  if (InUse()) return;  // a fill waits for the drawing context to come back
  if (recording_) {
    pending_.Fill({0, 0, pixels_->w, pixels_->h}, pixel);
  } else {
    SDL_FillRect(pixels_, nullptr, pixel);
  }
}

TCanvas& TDirectDrawSurface::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(pixels_, [this] { return !refuseContext_; });
    if (recording_) canvas_->SetRecord(&pending_);
  }
  // A canvas whose context is never given back (a frame that threw) keeps
  // recording: what it drew goes onto the pixels now and then all the same.
  constexpr std::size_t kLongestList = 4096;
  if (pending_.Size() > kLongestList) Commit();
  return *canvas_;
}

void TDirectDrawSurface::SetRecording(bool recording) {
  Commit();
  recording_ = recording;
  if (canvas_) canvas_->SetRecord(recording ? &pending_ : nullptr);
  Forget();
}

void TDirectDrawSurface::Commit() {
  if (pending_.Empty()) return;
  const SDL_Rect bounds{0, 0, pixels_->w, pixels_->h};
  if (lastValid_) {
    const std::vector<SDL_Rect> changed = Changed(last_, pending_, bounds);
    pending_.Draw(pixels_, changed);
    // Nobody asking (the render tool's frames): past a few, say "anything".
    constexpr std::size_t kMostKept = 256;
    if (changed_.size() + changed.size() > kMostKept) changedAll_ = true;
    if (!changedAll_) changed_.insert(changed_.end(), changed.begin(), changed.end());
  } else {
    pending_.Draw(pixels_);
    changedAll_ = true;
  }
  pending_.LetGoOfImages();
  last_ = std::move(pending_);
  lastValid_ = true;
}

SDL_Surface* TDirectDrawSurface::Pixels() {
  Commit();
  Forget();
  return pixels_;
}

const SDL_Surface* TDirectDrawSurface::Picture() {
  Commit();
  return pixels_;
}

bool TDirectDrawSurface::TakeChanged(std::vector<SDL_Rect>& changed) {
  Commit();
  changed.clear();
  const bool known = !changedAll_;
  if (known) changed.swap(changed_);
  changedAll_ = false;
  changed_.clear();
  return known;
}
