// Frames through the framebuffer SDL lends the window: X shared memory where
// the server offers it (a plain image put where it does not), a GDI bitmap on
// Windows. No OpenGL: without a GPU that is a software rasteriser costing
// several times the whole frame.
//
// Where the picture shows at 1:1 in our own window, the back buffer lies in
// the framebuffer itself: frames are drawn straight into what the server puts
// on the screen, and a present puts the picture's area. Anywhere else (a
// compositor that keeps a full-screen window at its monitor's size, a mode
// another client set, a host's window) the back buffer is memory of its own,
// fitted into the window as an 800 x 600 monitor would show it: as large as
// fits, its shape kept, centred on black; only the scaled rectangles that
// changed are put. A present waits for the start of the next vertical blank
// first; an exposure puts everything again, without waiting.
#include "platform/display/sdl/FramebufferPresenter.h"

#include <cstdio>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/display/VBlank.h"
#include "platform/draw/Scaler.h"
#include "platform/draw/Surface.h"

namespace {

class TFramebufferPresenter final : public TPresenter {
 public:
  // Made once the mode is set: the server counts towards the coming blank
  // from here, through the rest of the take and the first frame's drawing.
  TFramebufferPresenter(SDL_Window* window, const TPresentation& how) : window_(window), how_(how) {
    SDL_AddEventWatch(NoteResize, this);
    if (how_.paced) vblank_ = std::make_unique<TVBlankClock>(window_);
  }
  ~TFramebufferPresenter() override { SDL_DelEventWatch(NoteResize, this); }
  TFramebufferPresenter(const TFramebufferPresenter&) = delete;
  TFramebufferPresenter& operator=(const TFramebufferPresenter&) = delete;

  std::unique_ptr<TDirectDrawSurface> AdoptBackBuffer() override;
  bool Present(TDirectDrawSurface& back) override;
  void PutAllNext() override { putAll_ = true; }
  bool Expose(TDirectDrawSurface& back) override;

 private:
  SDL_Rect PictureArea(const SDL_Surface* screen) const;
  bool DrawnInPlace() const;
  enum class TReadiness { Ready, NoFramebuffer, Lost };
  TReadiness ReadyToPut(TDirectDrawSurface& back);
  void PutOnScreen(TDirectDrawSurface& back);

  static int NoteResize(void* self, SDL_Event* event);

  SDL_Window* window_;
  TPresentation how_;
  SDL_Surface* framebuffer_ = nullptr;  // the window's, as the back buffer last saw it
  bool resized_ = false;                // SDL makes that one anew at its next request
  SDL_Rect picture_{0, 0, 0, 0};        // where the back buffer shows in it
  bool putAll_ = true;                  // the whole framebuffer goes out at the next put
  TPictureScaler scaler_;               // where the picture is fitted, not in place
  const std::vector<SDL_Rect>* changed_ = nullptr;  // what the scaler wrote for this put
  std::vector<SDL_Rect> drawn_;           // what the back buffer changed since the last put
  bool known_ = false;                    // false: anything may have
  std::unique_ptr<TVBlankClock> vblank_;  // where frames are paced
};

std::unique_ptr<TDirectDrawSurface> TFramebufferPresenter::AdoptBackBuffer() {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) {
    std::fprintf(stderr, "zorvane: making the window's framebuffer: %s\n", SDL_GetError());
    throw EPlatformError("Primary Surface cannot be made");
  }
  picture_ = PictureArea(screen);
  auto back = DrawnInPlace() ? std::make_unique<TDirectDrawSurface>(screen, picture_)
                             : std::make_unique<TDirectDrawSurface>(how_.width, how_.height);
  framebuffer_ = screen;
  resized_ = false;                  // what the take changed, this framebuffer already has
  SDL_FillRect(screen, nullptr, 0);  // the bars around a fitted picture
  putAll_ = true;
  return back;
}

// SDL gives up the window's framebuffer when the window changes size, as it
// reports the change, and frees it at the next request for it. The new one
// may come at the old one's address: the report is what tells.
int TFramebufferPresenter::NoteResize(void* self, SDL_Event* event) {
  auto* presenter = static_cast<TFramebufferPresenter*>(self);
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      event->window.windowID == SDL_GetWindowID(presenter->window_)) {
    presenter->resized_ = true;
  }
  return 0;
}

bool TFramebufferPresenter::Present(TDirectDrawSurface& back) {
  const TReadiness readiness = ReadyToPut(back);
  if (readiness != TReadiness::Ready) return readiness != TReadiness::Lost;
  if (vblank_) vblank_->WaitForNext();
  PutOnScreen(back);
  return true;
}

bool TFramebufferPresenter::Expose(TDirectDrawSurface& back) {
  putAll_ = true;  // the bars too
  if (back.InUse()) return true;
  const TReadiness readiness = ReadyToPut(back);
  if (readiness != TReadiness::Ready) return readiness != TReadiness::Lost;
  PutOnScreen(back);
  return true;
}

// Where the back buffer shows in the window: the display area where the window
// has the mode's size; fitted anywhere else.
SDL_Rect TFramebufferPresenter::PictureArea(const SDL_Surface* screen) const {
  if (screen->w == how_.width && screen->h == how_.height) {
    return how_.hosted ? SDL_Rect{0, 0, how_.width, how_.height}
                       : SDL_Rect{how_.bounds.x, how_.bounds.y, how_.width, how_.height};
  }
  return TPictureScaler::Fit(how_.width, how_.height, screen->w, screen->h);
}

// The back buffer lies in the framebuffer itself where the picture shows at
// 1:1 in our own window; a host's window is placed anew at each size, so it
// keeps memory of its own there too.
bool TFramebufferPresenter::DrawnInPlace() const {
  return !how_.hosted && picture_.w == how_.width && picture_.h == how_.height;
}

// SDL makes the window's framebuffer anew when the window changes size, and
// frees the old one then. A back buffer that lay in the old one has lost its
// memory: it moves into the new one (or into memory of its own, where the
// picture is now fitted), black, and that is what this present shows; the next
// frame is drawn whole. A back buffer of its own is scaled in: only what
// changed since the last frame.
TFramebufferPresenter::TReadiness TFramebufferPresenter::ReadyToPut(TDirectDrawSurface& back) {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return TReadiness::NoFramebuffer;
  if (screen != framebuffer_ || resized_) {
    framebuffer_ = screen;
    resized_ = false;
    picture_ = PictureArea(screen);
    putAll_ = true;
    SDL_FillRect(screen, nullptr, 0);  // the bars around the picture
    try {
      if (DrawnInPlace()) {
        back.Attach(screen, picture_);
      } else if (back.Viewing()) {
        back.Attach(nullptr, {0, 0, how_.width, how_.height});
      }
    } catch (const EPlatformError&) {
      std::fprintf(stderr, "zorvane: remaking the back buffer: %s\n", SDL_GetError());
      return TReadiness::Lost;
    }
  }
  // What the back buffer drew since the last put; anything, where it cannot say.
  known_ = back.TakeChanged(drawn_);
  changed_ = back.Views(screen) ? nullptr
                                : &scaler_.Update(back.Picture(), screen, picture_, putAll_,
                                                  known_ ? &drawn_ : nullptr);
  return TReadiness::Ready;
}

// In place, what the frame changed goes out, as the back buffer drew it.
void TFramebufferPresenter::PutOnScreen(TDirectDrawSurface& back) {
  if (putAll_) {
    SDL_UpdateWindowSurface(window_);
    putAll_ = false;
  } else if (back.Views(framebuffer_)) {
    if (!known_) drawn_.assign(1, {0, 0, picture_.w, picture_.h});
    for (SDL_Rect& rect : drawn_) {
      rect.x += picture_.x;
      rect.y += picture_.y;
    }
    if (!drawn_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, drawn_.data(), static_cast<int>(drawn_.size()));
    }
  } else if (changed_ != nullptr && !changed_->empty()) {
    SDL_UpdateWindowSurfaceRects(window_, changed_->data(), static_cast<int>(changed_->size()));
  }
}

// Frames drawn and never shown.
class TOffscreenPresenter final : public TPresenter {
 public:
  explicit TOffscreenPresenter(const TPresentation& how) : how_(how) {}
  std::unique_ptr<TDirectDrawSurface> AdoptBackBuffer() override {
    return std::make_unique<TDirectDrawSurface>(how_.width, how_.height);
  }
  bool Present(TDirectDrawSurface& /*back*/) override { return true; }

 private:
  TPresentation how_;
};

}  // namespace

std::unique_ptr<TPresenter> MakeFramebufferPresenter(SDL_Window* window, const TPresentation& how) {
  return std::make_unique<TFramebufferPresenter>(window, how);
}

std::unique_ptr<TPresenter> MakeOffscreenPresenter(const TPresentation& how) {
  return std::make_unique<TOffscreenPresenter>(how);
}
