// present-floor: the least a full-screen 800 x 600 animation at 60 frames a
// second can cost on X, to hold the saver's present path against.
//
//   present-floor           each frame put at once, then a sleep to the next 1/60 s
//   present-floor --paced   each frame put at the start of the next vertical blank,
//                           as the X server's Present extension tells it (on a
//                           connection of its own), as a saver's frames must be
//
// Plain SDL and nothing of ours: full screen at 800 x 600, and each frame a
// clear, 33 one-pixel grid lines (as many as the saver shows), ten colour-keyed 102 x 102 sprites
// drawn straight into the window's framebuffer, one whole-frame put over X shared memory. Runs
// until SIGTERM or SIGINT.
#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprite = 102;

SDL_Surface* MakeSprite(Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* sprite =
      SDL_CreateRGBSurfaceWithFormat(0, kSprite, kSprite, 32, SDL_PIXELFORMAT_RGB888);
  const Uint32 white = SDL_MapRGB(sprite->format, 255, 255, 255);
  SDL_FillRect(sprite, nullptr, white);
  auto* pixels = static_cast<Uint32*>(sprite->pixels);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const int dx = x - kSprite / 2;
      const int dy = y - kSprite / 2;
      if (dx * dx + dy * dy < 50 * 50)
        pixels[y * sprite->pitch / 4 + x] = SDL_MapRGB(sprite->format, r, g, b);
    }
  }
  SDL_SetColorKey(sprite, SDL_TRUE, white);
  SDL_SetSurfaceRLE(sprite, 1);
  return sprite;
}
// The vertical blanks of the window's monitor, as the X server's Present
// extension tells them on a connection of its own.
class TBlankWait {
 public:
  explicit TBlankWait(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    window_ = static_cast<std::uint32_t>(info.info.x11.window);
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    std::free(xcb_present_query_version_reply(
        connection_, xcb_present_query_version(connection_, 1, 0), nullptr));
    const std::uint32_t id = xcb_generate_id(connection_);
    xcb_present_select_input(connection_, id, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    events_ = xcb_register_for_special_xge(connection_, &xcb_present_id, id, nullptr);
  }
  ~TBlankWait() {
    if (connection_ == nullptr) return;
    if (events_ != nullptr) xcb_unregister_for_special_event(connection_, events_);
    xcb_disconnect(connection_);
  }
  TBlankWait(const TBlankWait&) = delete;
  TBlankWait& operator=(const TBlankWait&) = delete;

  bool Ready() const { return events_ != nullptr; }

  // The next blank after now: asked for as soon as the screen is ours, and
  // after each put, so the drawing of a frame overlaps the wait.
  void Ask() {
    if (events_ == nullptr) return;
    xcb_present_notify_msc(connection_, window_, ++serial_, 0, 1, 0);
    xcb_flush(connection_);
  }
  void Await() {
    while (events_ != nullptr) {
      xcb_generic_event_t* event = xcb_wait_for_special_event(connection_, events_);
      if (event == nullptr) return;
      const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
      const bool done = complete->serial == serial_;
      std::free(event);
      if (done) return;
    }
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_special_event_t* events_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t serial_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool paced = argc == 2 && std::strcmp(argv[1], "--paced") == 0;
  if (argc > 2 || (argc == 2 && !paced)) {
    std::fprintf(stderr, "usage: present-floor [--paced]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("present-floor", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
  SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, kWidth, kHeight, 0, nullptr};
  SDL_DisplayMode closest;
  if (window == nullptr || SDL_GetClosestDisplayMode(0, &mode, &closest) == nullptr ||
      SDL_SetWindowDisplayMode(window, &closest) != 0 ||
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    std::fprintf(stderr, "present-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* sprites[] = {MakeSprite(255, 0, 0), MakeSprite(0, 255, 0), MakeSprite(0, 0, 255)};
  int x[10];
  int y[10];
  for (int k = 0; k < 10; ++k) {
    x[k] = 60 * k + 20;
    y[k] = 45 * k + 10;
  }
  TBlankWait blank(window);
  if (paced && !blank.Ready()) {
    std::fprintf(stderr, "present-floor: the X server tells no vertical blank\n");
    return 1;
  }
  if (paced) blank.Ask();
  const Uint64 ticksPerFrame = SDL_GetPerformanceFrequency() / 60;
  Uint64 due = SDL_GetPerformanceCounter();
  for (bool running = true; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) running = running && event.type != SDL_QUIT;
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) break;
    SDL_FillRect(screen, nullptr, 0);
    const Uint32 grey = SDL_MapRGB(screen->format, 40, 40, 40);
    for (int gx = 40; gx < kWidth; gx += 40) {
      SDL_Rect line{gx, 0, 1, kHeight};
      SDL_FillRect(screen, &line, grey);
    }
    for (int gy = 40; gy < kHeight; gy += 40) {
      SDL_Rect line{0, gy, kWidth, 1};
      SDL_FillRect(screen, &line, grey);
    }
    for (int k = 0; k < 10; ++k) {
      x[k] = (x[k] + 3) % (kWidth - kSprite);
      y[k] = (y[k] + 2) % (kHeight - kSprite);
      SDL_Rect where{x[k], y[k], kSprite, kSprite};
      SDL_BlitSurface(sprites[k % 3], nullptr, screen, &where);
    }
    if (paced) {
      blank.Await();
      SDL_UpdateWindowSurface(window);
      blank.Ask();
      continue;
    }
    SDL_UpdateWindowSurface(window);
    due += ticksPerFrame;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) {
      SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
    } else {
      due = now;  // late: start afresh rather than race to catch up
    }
  }
  for (SDL_Surface* sprite : sprites) SDL_FreeSurface(sprite);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
