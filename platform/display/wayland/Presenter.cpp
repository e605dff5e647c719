// Frames for a window whose video driver lends no framebuffer of its own to
// draw into: SDL's Wayland driver (without OpenGL) has none. The frames go to
// the compositor in wl_shm buffers of ours (BufferPool.h) attached to SDL's
// own surface, with our own event queue (Connection.h).
//
// Where the compositor scales (wp_viewporter), the buffers hold the picture
// at 1:1 with black bars that give them the window's shape, and what the
// frame changed is copied straight from the back buffer into the buffer.
// Without the viewporter our own scaler fits the picture into window-sized
// buffers, through a fitted copy kept between frames. Either way only what
// changed (as the back buffer drew it, else the tiles found changed) is
// copied and reported as damage.
//
// Pacing: Present waits for the frame callback of the frame before (the
// compositor showed it: the vertical blank), then puts this one. A hidden
// surface gets no callbacks, so a wait never lasts longer than kMaxWaitMs.
#include "platform/display/wayland/Presenter.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/display/wayland/BufferPool.h"
#include "platform/display/wayland/Connection.h"
#include "platform/draw/Scaler.h"
#include "platform/draw/Surface.h"
#include "platform/draw/TileCompare.h"

namespace {

class TWaylandPresenter final : public TPresenter {
 public:
  TWaylandPresenter(SDL_Window* window, const TPresentation& how);
  ~TWaylandPresenter() override;

  std::unique_ptr<TDirectDrawSurface> AdoptBackBuffer() override {
    return std::make_unique<TDirectDrawSurface>(how_.width, how_.height);
  }
  bool Present(TDirectDrawSurface& back) override {
    if (how_.paced) WaitForNext();
    // What the back buffer drew since the last frame; anything, where it cannot say.
    const bool known = back.TakeChanged(drawn_);
    Show(back.Picture(), known ? &drawn_ : nullptr);
    return true;
  }

  static void FrameDone(void* self, wl_callback* callback, std::uint32_t time);

 private:
  void LayOut(const SDL_Surface* picture, int windowWidth, int windowHeight);
  // What changed in the buffers' coordinates, brought into what they are filled from.
  const std::vector<SDL_Rect>& Fit(const SDL_Surface* picture, const std::vector<SDL_Rect>* known,
                                   bool restart);
  void Fill(TBuffer& buffer, const SDL_Surface* picture);
  // The compositor showed the last frame, or kMaxWaitMs passed.
  void WaitForNext();
  // Shows `picture` (32 bits a pixel), fitted to the window; what the
  // compositor showed before stays until then.
  void Show(const SDL_Surface* picture, const std::vector<SDL_Rect>* known);

  static constexpr int kMaxWaitMs = 100;

  SDL_Window* sdlWindow_;
  TPresentation how_;
  std::shared_ptr<TWaylandConnection> connection_;
  wl_surface* surface_ = nullptr;         // SDL's
  wl_surface* surfaceOnQueue_ = nullptr;  // its frame callbacks come to our queue
  wp_viewport* viewport_ = nullptr;       // the compositor scales to the window
  wl_callback* frame_ = nullptr;          // outstanding until the compositor shows the frame
  TBufferPool pool_;
  // For the window's size as last laid out: the buffers' size, and where the
  // picture lies in them.
  SDL_Point window_{0, 0};
  SDL_Point bufferSize_{0, 0};
  SDL_Rect area_{0, 0, 0, 0};
  bool direct_ = false;  // the picture goes into the buffers at 1:1, as it is
  // Where our scaler fits the picture: what the buffers show, kept between
  // frames, so that only what changed is scaled again.
  SDL_Surface* fitted_ = nullptr;
  TPictureScaler scaler_;
  TChangedTiles tiles_;              // where the back buffer cannot say, at 1:1
  std::vector<SDL_Rect> drawn_;      // what the back buffer changed since the last frame
  std::vector<SDL_Rect> inBuffers_;  // the same, where it lies in the buffers
};

constexpr wl_callback_listener kFrameListener{TWaylandPresenter::FrameDone};

TWaylandPresenter::TWaylandPresenter(SDL_Window* window, const TPresentation& how)
    : sdlWindow_(window),
      how_(how),
      connection_(TWaylandConnection::Of(window)),
      pool_(connection_) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(window, &info);  // a Wayland one: the connection checked
  surface_ = info.info.wl.surface;
  surfaceOnQueue_ = connection_->OnQueue(surface_);
  if (connection_->Viewporter() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(connection_->Viewporter(), surface_);
  }
}

// Everything of ours on the surface goes before SDL destroys it: a request
// about a destroyed surface is a protocol error that ends the client.
TWaylandPresenter::~TWaylandPresenter() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  SDL_FreeSurface(fitted_);
  wl_proxy_wrapper_destroy(surfaceOnQueue_);
  // The buffers go with the pool, the connection with the last of its users.
}

void TWaylandPresenter::FrameDone(void* self, wl_callback* callback, std::uint32_t) {
  auto* presenter = static_cast<TWaylandPresenter*>(self);
  wl_callback_destroy(callback);
  if (presenter->frame_ == callback) presenter->frame_ = nullptr;
}

void TWaylandPresenter::WaitForNext() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kMaxWaitMs);
  connection_->Dispatch(0);
  while (frame_ != nullptr) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;  // hidden, or a slow compositor: present anyway
    connection_->Dispatch(static_cast<int>(left));
  }
}

// Where the picture goes in buffers of which size, for a window of this size.
void TWaylandPresenter::LayOut(const SDL_Surface* picture, int windowWidth, int windowHeight) {
  window_ = {windowWidth, windowHeight};
  area_ = TPictureScaler::Fit(picture->w, picture->h, windowWidth, windowHeight);
  bufferSize_ = window_;
  direct_ = false;
  if (viewport_ != nullptr) {
    // The buffers hold the picture at 1:1 with black bars that give them the
    // window's shape, and the compositor scales them to the whole window. (A
    // surface smaller than the output would leave the bars to the compositor,
    // and its cursor would show over them.) The bars' share of a pixel is cut
    // off by the viewport's source, exactly enough to keep the scale the
    // fitted picture's.
    const double sourceWidth = static_cast<double>(windowWidth) * picture->w / area_.w;
    const double sourceHeight = static_cast<double>(windowHeight) * picture->h / area_.h;
    const int left = static_cast<int>(std::ceil((sourceWidth - picture->w) / 2));
    const int top = static_cast<int>(std::ceil((sourceHeight - picture->h) / 2));
    const double sourceX = left - (sourceWidth - picture->w) / 2;
    const double sourceY = top - (sourceHeight - picture->h) / 2;
    wp_viewport_set_source(viewport_, wl_fixed_from_double(sourceX), wl_fixed_from_double(sourceY),
                           wl_fixed_from_double(sourceWidth), wl_fixed_from_double(sourceHeight));
    wp_viewport_set_destination(viewport_, windowWidth, windowHeight);
    // Room for the source however its fractions round.
    bufferSize_ = {static_cast<int>(std::ceil(sourceX + sourceWidth + 1.0 / 128)),
                   static_cast<int>(std::ceil(sourceY + sourceHeight + 1.0 / 128))};
    area_ = {left, top, picture->w, picture->h};
    // The buffers' own layout: their pixels are the picture's.
    direct_ = picture->format->format == SDL_PIXELFORMAT_XRGB8888;
  }
  pool_.Resize(bufferSize_.x, bufferSize_.y);
}

const std::vector<SDL_Rect>& TWaylandPresenter::Fit(const SDL_Surface* picture,
                                                    const std::vector<SDL_Rect>* known,
                                                    bool restart) {
  if (!direct_) {
    const int width = bufferSize_.x;  // fitted_ is what the buffers show
    const int height = bufferSize_.y;
    const bool resized = fitted_ == nullptr || fitted_->w != width || fitted_->h != height;
    if (resized) {
      SDL_FreeSurface(fitted_);
      fitted_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
      if (fitted_ == nullptr) throw EPlatformError(SDL_GetError());
      SDL_FillRect(fitted_, nullptr, 0);  // the bars
    }
    return scaler_.Update(picture, fitted_, area_, resized || restart, known);
  }
  inBuffers_.clear();
  if (restart) tiles_.Forget();
  const SDL_Rect whole{0, 0, picture->w, picture->h};
  // The copy kept for comparing is not kept up to date while the back buffer
  // says what changed: the next comparison starts over.
  const bool told = known != nullptr && !restart;
  if (told) tiles_.Forget();
  const std::vector<SDL_Rect>& changed = told ? *known : tiles_.Find(picture, restart);
  for (const SDL_Rect& rect : changed) {
    SDL_Rect inside;
    if (!SDL_IntersectRect(&rect, &whole, &inside)) continue;
    inBuffers_.push_back({inside.x + area_.x, inside.y + area_.y, inside.w, inside.h});
  }
  return inBuffers_;
}

// Brings a buffer up to date and tells the compositor which parts of it
// changed: from the picture itself at 1:1 (the bars black), else from the
// fitted picture.
void TWaylandPresenter::Fill(TBuffer& buffer, const SDL_Surface* picture) {
  const bool damageInBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
                              WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  const auto copy = [&buffer](const SDL_Surface* from, const SDL_Rect& rect, SDL_Point at) {
    for (int y = 0; y < rect.h; ++y) {
      std::memcpy(buffer.Row(at.y + y) + static_cast<std::ptrdiff_t>(at.x) * 4,
                  static_cast<const std::uint8_t*>(from->pixels) +
                      static_cast<std::ptrdiff_t>(rect.y + y) * from->pitch + rect.x * 4,
                  static_cast<std::size_t>(rect.w) * 4);
    }
  };
  for (const SDL_Rect& rect : buffer.stale) {
    if (!direct_) {
      copy(fitted_, rect, {rect.x, rect.y});
    } else {
      SDL_Rect inside{0, 0, 0, 0};
      const bool meets = SDL_IntersectRect(&rect, &area_, &inside);
      if (!meets || !SDL_RectEquals(&inside, &rect)) {
        for (int y = rect.y; y < rect.y + rect.h; ++y) {  // the bars
          std::memset(buffer.Row(y) + static_cast<std::ptrdiff_t>(rect.x) * 4, 0,
                      static_cast<std::size_t>(rect.w) * 4);
        }
      }
      if (meets) {
        copy(picture, {inside.x - area_.x, inside.y - area_.y, inside.w, inside.h},
             {inside.x, inside.y});
      }
    }
    if (damageInBuffer) {
      wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.w, rect.h);
    } else if (viewport_ == nullptr) {
      wl_surface_damage(surface_, rect.x, rect.y, rect.w, rect.h);  // the same size: the same place
    } else {
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    }
  }
  buffer.stale.clear();
}

void TWaylandPresenter::Show(const SDL_Surface* picture, const std::vector<SDL_Rect>* known) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(sdlWindow_, &windowWidth, &windowHeight);
  if (windowWidth <= 0 || windowHeight <= 0) return;  // not configured yet
  const bool restart = windowWidth != window_.x || windowHeight != window_.y;
  if (restart) LayOut(picture, windowWidth, windowHeight);
  pool_.NoteChanged(Fit(picture, known, restart));
  TBuffer* buffer = pool_.Get();
  if (buffer == nullptr) return;  // the compositor holds every one: this frame is skipped
  Fill(*buffer, picture);
  pool_.Attach(surface_, *buffer);
  if (frame_ == nullptr) {
    frame_ = wl_surface_frame(surfaceOnQueue_);
    wl_callback_add_listener(frame_, &kFrameListener, this);
  }
  wl_surface_commit(surface_);
  connection_->Flush();
}

}  // namespace

std::unique_ptr<TPresenter> MakeWaylandPresenter(SDL_Window* window, const TPresentation& how) {
  return std::make_unique<TWaylandPresenter>(window, how);
}
