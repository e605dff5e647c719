#include "platform/display/wayland/OutputCovers.h"

#include <cstdio>

#include "platform/base/Errors.h"
#include "platform/display/wayland/Presenter.h"
#include "platform/display/wayland/WindowFlags.h"

void TOutputCovers::Cover(SDL_Window* shown) {
  const int ours = SDL_GetWindowDisplayIndex(shown);
  for (int display = 0, n = SDL_GetNumVideoDisplays(); display < n; ++display) {
    if (display == ours) continue;
    TCover cover;
    cover.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
                                    SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), 640, 480,
                                    WaylandWindowFlags() | SDL_WINDOW_BORDERLESS);
    if (cover.window == nullptr) {
      std::fprintf(stderr, "zorvane: cannot cover output %d: %s\n", display, SDL_GetError());
      continue;
    }
    try {
      TPresentation black;
      black.width = 4;
      black.height = 3;
      black.paced = false;
      cover.presenter = MakeWaylandPresenter(cover.window, black);
      cover.black = cover.presenter->AdoptBackBuffer();
      cover.presenter->Present(*cover.black);
    } catch (const EPlatformError& error) {
      std::fprintf(stderr, "zorvane: cannot cover output %d: %s\n", display, error.what());
      cover.presenter.reset();
      SDL_DestroyWindow(cover.window);
      continue;
    }
    covers_.push_back(std::move(cover));
  }
  // Ours keeps the keyboard.
  SDL_RaiseWindow(shown);
}

void TOutputCovers::Uncover() {
  for (TCover& cover : covers_) {
    cover.presenter.reset();  // before the surface goes
    SDL_DestroyWindow(cover.window);
  }
  covers_.clear();
}

bool TOutputCovers::Covers(Uint32 windowId) const {
  for (const TCover& cover : covers_) {
    if (SDL_GetWindowID(cover.window) == windowId) return true;
  }
  return false;
}

void TOutputCovers::Refresh(Uint32 windowId) {
  for (TCover& cover : covers_) {
    if (SDL_GetWindowID(cover.window) == windowId) cover.presenter->Present(*cover.black);
  }
}
