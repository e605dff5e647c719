// Frames for a window whose video driver lends no framebuffer of its own to
// draw into: SDL's Wayland driver (without OpenGL) has none. The frames go to
// the compositor in wl_shm buffers of ours (a few, never one the compositor
// still reads) attached to SDL's own surface, on an event queue of our own
// beside SDL's. The buffers hold the picture at 1:1 with black bars that give
// them the window's shape, scaled to the whole window by the compositor
// (wp_viewporter); without the viewporter our own scaler fits the picture into
// window-sized buffers. Only what the frame changed (as the back buffer drew
// it, else the tiles found changed) is copied in and reported as damage. Frame callbacks are the
// vertical blank; a hidden surface gets none, so a wait never lasts longer than kMaxWaitMs. A
// connection to the compositor that breaks ends the program with one line on stderr and status 1.
#include "platform/display/wayland/Presenter.h"

#include <SDL_syswm.h>
#include <limits.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Scaler.h"
#include "platform/draw/Surface.h"
#include "platform/framework/Errors.h"
#include "viewporter-client-protocol.h"

namespace {

[[noreturn]] void LostCompositor() {
  std::fputs("zorvane: lost the connection to the Wayland compositor\n", stderr);
  std::fflush(stderr);
  _exit(1);
}

// One shared-memory buffer; busy from its attach until the compositor
// releases it.
struct TBuffer {
  wl_buffer* buffer = nullptr;
  void* memory = MAP_FAILED;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  bool busy = false;
  std::vector<SDL_Rect> stale;  // what changed since it was last filled
};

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

  // Listeners.
  static void Global(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Released(void* buffer, wl_buffer*);
  static void FrameDone(void* self, wl_callback* callback, std::uint32_t time);

 private:
  void TearDown();
  void Dispatch(int timeoutMs);
  void LayOut(const SDL_Surface* picture, int windowWidth, int windowHeight);
  TBuffer* FreeBuffer();
  void DropBuffer(std::vector<std::unique_ptr<TBuffer>>::iterator buffer);
  // `known`: the picture rectangles that changed, where the back buffer says.
  void Fit(const SDL_Surface* picture, const std::vector<SDL_Rect>* known);
  void Fill(TBuffer& buffer);
  // The compositor showed the last frame, or kMaxWaitMs passed.
  void WaitForNext();
  // Shows `picture` (32 bits a pixel), fitted to the window; what the
  // compositor showed before stays until then.
  void Show(const SDL_Surface* picture, const std::vector<SDL_Rect>* known);

  static constexpr int kMaxWaitMs = 100;

  SDL_Window* sdlWindow_;
  TPresentation how_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;  // SDL's
  wl_event_queue* queue_ = nullptr;
  wl_display* displayOnQueue_ = nullptr;  // wrappers: what they make comes to our queue
  wl_surface* surfaceOnQueue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_viewport* viewport_ = nullptr;  // the compositor scales to the window
  wl_callback* frame_ = nullptr;     // outstanding until the compositor shows the frame
  std::vector<std::unique_ptr<TBuffer>> buffers_;
  // For the window's size as last laid out: the buffers' size, and where the
  // picture lies in them.
  SDL_Point window_{0, 0};
  SDL_Point bufferSize_{0, 0};
  SDL_Rect area_{0, 0, 0, 0};
  // What the buffers show (the picture where the compositor scales, else the
  // picture fitted to the window), kept between frames: only what changed is
  // scaled again, copied into a buffer and shown to the compositor as damage.
  SDL_Surface* fitted_ = nullptr;
  TPictureScaler scaler_;
  std::vector<SDL_Rect> drawn_;  // what the back buffer changed since the last frame
};

constexpr wl_registry_listener kRegistryListener{TWaylandPresenter::Global,
                                                 TWaylandPresenter::GlobalRemove};
constexpr wl_buffer_listener kBufferListener{TWaylandPresenter::Released};
constexpr wl_callback_listener kFrameListener{TWaylandPresenter::FrameDone};
constexpr int kMostBuffers = 4;  // two normally: the shown one and the next

TWaylandPresenter::TWaylandPresenter(SDL_Window* window, const TPresentation& how)
    : sdlWindow_(window), how_(how) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    throw EPlatformError("the window is not a Wayland surface");
  }
  display_ = info.info.wl.display;
  surface_ = info.info.wl.surface;
  try {
    queue_ = wl_display_create_queue(display_);
    displayOnQueue_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    surfaceOnQueue_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface_));
    if (queue_ == nullptr || displayOnQueue_ == nullptr || surfaceOnQueue_ == nullptr) {
      throw EPlatformError("cannot make an event queue beside SDL's");
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue_), queue_);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surfaceOnQueue_), queue_);
    registry_ = wl_display_get_registry(displayOnQueue_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0) LostCompositor();
    if (shm_ == nullptr) throw EPlatformError("the compositor offers no shared-memory buffers");
    if (viewporter_ != nullptr) viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
  } catch (...) {
    TearDown();
    throw;
  }
}

TWaylandPresenter::~TWaylandPresenter() { TearDown(); }

void TWaylandPresenter::TearDown() {
  // Everything of ours on the surface goes before SDL destroys it: a request
  // about a destroyed surface is a protocol error that ends the client.
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  while (!buffers_.empty()) DropBuffer(buffers_.begin());
  SDL_FreeSurface(fitted_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (surfaceOnQueue_ != nullptr) wl_proxy_wrapper_destroy(surfaceOnQueue_);
  if (displayOnQueue_ != nullptr) wl_proxy_wrapper_destroy(displayOnQueue_);
  if (queue_ != nullptr) {
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
}

void TWaylandPresenter::Global(void* self, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t /*version*/) {
  auto* presenter = static_cast<TWaylandPresenter*>(self);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && presenter->shm_ == nullptr) {
    presenter->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
             presenter->viewporter_ == nullptr) {
    presenter->viewporter_ =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  }
}

void TWaylandPresenter::Released(void* buffer, wl_buffer*) {
  static_cast<TBuffer*>(buffer)->busy = false;
}

void TWaylandPresenter::FrameDone(void* self, wl_callback* callback, std::uint32_t) {
  auto* presenter = static_cast<TWaylandPresenter*>(self);
  wl_callback_destroy(callback);
  if (presenter->frame_ == callback) presenter->frame_ = nullptr;
}

// SDL reads the same socket: what is already queued for us is handled before
// any wait, and what arrives for SDL stays in its queue for its next pump.
void TWaylandPresenter::Dispatch(int timeoutMs) {
  while (wl_display_prepare_read_queue(display_, queue_) != 0) {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) LostCompositor();
  }
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    LostCompositor();
  }
  pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&readable, 1, timeoutMs) > 0) {
    if (wl_display_read_events(display_) < 0) LostCompositor();
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0) LostCompositor();
}

void TWaylandPresenter::WaitForNext() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kMaxWaitMs);
  Dispatch(0);
  while (frame_ != nullptr) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;  // hidden, or a slow compositor: present anyway
    Dispatch(static_cast<int>(left));
  }
}

// A buffer the compositor does not hold, of the size laid out; a new one only
// when the releases that came meanwhile leave none.
TBuffer* TWaylandPresenter::FreeBuffer() {
  const auto free = [this] {
    return std::find_if(buffers_.begin(), buffers_.end(), [this](const auto& b) {
      return !b->busy && b->width == bufferSize_.x && b->height == bufferSize_.y;
    });
  };
  auto found = free();
  if (found == buffers_.end()) {
    Dispatch(0);
    found = free();
  }
  if (found != buffers_.end()) return found->get();
  if (static_cast<int>(buffers_.size()) >= kMostBuffers) {
    // All taken, or of a size the window had before: the oldest of another
    // size goes; otherwise the frame waits.
    const auto stale = std::find_if(buffers_.begin(), buffers_.end(), [this](const auto& b) {
      return b->width != bufferSize_.x || b->height != bufferSize_.y;
    });
    if (stale == buffers_.end()) return nullptr;
    DropBuffer(stale);
  }
  auto buffer = std::make_unique<TBuffer>();
  buffer->width = bufferSize_.x;
  buffer->height = bufferSize_.y;
  buffer->size =
      static_cast<std::size_t>(buffer->width) * static_cast<std::size_t>(buffer->height) * 4;
  const int fd = memfd_create("zorvane-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(buffer->size)) != 0) {
    if (fd >= 0) close(fd);
    throw EPlatformError(std::string("cannot make a frame buffer: ") + std::strerror(errno));
  }
  buffer->memory = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer->memory == MAP_FAILED) {
    close(fd);
    throw EPlatformError(std::string("cannot map a frame buffer: ") + std::strerror(errno));
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(buffer->size));
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, buffer->width, buffer->height,
                                             buffer->width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
  buffer->stale.assign(1, SDL_Rect{0, 0, buffer->width, buffer->height});
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void TWaylandPresenter::DropBuffer(std::vector<std::unique_ptr<TBuffer>>::iterator buffer) {
  wl_buffer_destroy((*buffer)->buffer);
  munmap((*buffer)->memory, (*buffer)->size);
  buffers_.erase(buffer);
}

// Scales (or, where the compositor scales, copies) what changed into what the
// buffers show, and notes it as stale in every buffer. A new size starts over:
// all black, all scaled, all stale.
void TWaylandPresenter::Fit(const SDL_Surface* picture, const std::vector<SDL_Rect>* known) {
  const int width = bufferSize_.x;  // fitted_ is what the buffers show
  const int height = bufferSize_.y;
  const bool resized = fitted_ == nullptr || fitted_->w != width || fitted_->h != height;
  if (resized) {
    SDL_FreeSurface(fitted_);
    fitted_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (fitted_ == nullptr) throw EPlatformError(SDL_GetError());
    SDL_FillRect(fitted_, nullptr, 0);  // the bars
  }
  const std::vector<SDL_Rect>& changed = scaler_.Update(picture, fitted_, area_, resized, known);
  constexpr std::size_t kMostStale = 256;  // then the whole window is copied: as cheap
  for (const auto& buffer : buffers_) {
    if (resized) buffer->stale.clear();
    if (buffer->stale.size() + changed.size() > kMostStale) {
      buffer->stale.assign(1, SDL_Rect{0, 0, width, height});
    } else if (!(buffer->stale.size() == 1 && buffer->stale[0].w == width &&
                 buffer->stale[0].h == height)) {
      buffer->stale.insert(buffer->stale.end(), changed.begin(), changed.end());
    }
  }
}

// Brings a buffer up to date with the fitted picture and tells the compositor
// which parts of it changed.
void TWaylandPresenter::Fill(TBuffer& buffer) {
  const bool damageInBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
                              WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  for (const SDL_Rect& rect : buffer.stale) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(buffer.memory) +
                      (static_cast<std::size_t>(y) * buffer.width + rect.x) * 4,
                  static_cast<const std::uint8_t*>(fitted_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * fitted_->pitch + rect.x * 4,
                  static_cast<std::size_t>(rect.w) * 4);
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

// Where the picture goes in buffers of which size, for a window of this size.
void TWaylandPresenter::LayOut(const SDL_Surface* picture, int windowWidth, int windowHeight) {
  window_ = {windowWidth, windowHeight};
  area_ = TPictureScaler::Fit(picture->w, picture->h, windowWidth, windowHeight);
  bufferSize_ = window_;
  if (viewport_ == nullptr) return;  // our own scaler fills buffers of the window's size
  // The buffers hold the picture at 1:1 with black bars that give them the
  // window's shape, and the compositor scales them to the whole window. (A
  // surface smaller than the output would leave the bars to the compositor,
  // and its cursor would show over them.) The bars' share of a pixel is cut
  // off by the viewport's source, exactly enough to keep the scale the fitted
  // picture's.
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
}

void TWaylandPresenter::Show(const SDL_Surface* picture, const std::vector<SDL_Rect>* known) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(sdlWindow_, &windowWidth, &windowHeight);
  if (windowWidth <= 0 || windowHeight <= 0) return;  // not configured yet
  if (windowWidth != window_.x || windowHeight != window_.y) {
    LayOut(picture, windowWidth, windowHeight);
  }
  Fit(picture, known);
  TBuffer* buffer = FreeBuffer();
  if (buffer == nullptr) return;  // the compositor holds every one: this frame is skipped
  Fill(*buffer);
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  buffer->busy = true;
  if (frame_ == nullptr) {
    frame_ = wl_surface_frame(surfaceOnQueue_);
    wl_callback_add_listener(frame_, &kFrameListener, this);
  }
  wl_surface_commit(surface_);
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) LostCompositor();
}

}  // namespace

std::unique_ptr<TPresenter> MakeWaylandPresenter(SDL_Window* window, const TPresentation& how) {
  return std::make_unique<TWaylandPresenter>(window, how);
}
