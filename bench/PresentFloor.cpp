// present-floor: the least a full-screen 800 x 600 animation at 60 frames a
// second can cost on X, to hold the saver's present path against.
//
// Plain SDL and nothing of ours: full screen at 800 x 600, and each frame a
// clear, 33 one-pixel grid lines (as many as the saver shows), ten colour-keyed 102 x 102 sprites
// drawn straight into the window's framebuffer, one whole-frame put over X shared memory, then a
// sleep until the next 1/60 s. Runs until SIGTERM or SIGINT.
#include <SDL.h>

#include <cstdio>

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
}  // namespace

int main() {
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
