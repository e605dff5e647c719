/*
 * Puts a black full-screen window on the displays other than the one showing the given window,
 * each with a presenter of its own. A display that cannot be covered costs one line on stderr and
 * the rest go on. Cover() only adds to the list, so Uncover() comes before covering anew.
 */
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Presenter.h"

namespace {
// What a cover shows: black, fitted to any size.
const SDL_Surface* Black() {
  // Made at the first call and kept until the program ends; a failure is kept too, as null.
  static SDL_Surface* black = [] {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_XRGB8888);
    if (surface != nullptr) SDL_FillRect(surface, nullptr, 0);
    return surface;
  }();
  return black;
}
}  // namespace

void TOutputCovers::Cover(SDL_Window* shown) {
  const int ours = SDL_GetWindowDisplayIndex(shown);
  for (int display = 0, n = SDL_GetNumVideoDisplays(); display < n; ++display) {
    if (display == ours) continue;
    TCover cover;
    cover.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
                                    SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), 640, 480,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE |
                                        SDL_WINDOW_BORDERLESS | PresentedWindowFlags());
    if (cover.window == nullptr || Black() == nullptr) {
      std::fprintf(stderr, "zorvane: cannot cover output %d: %s\n", display, SDL_GetError());
      if (cover.window != nullptr) SDL_DestroyWindow(cover.window);
      continue;
    }
    try {
      cover.presenter = MakePresenter(cover.window);
      cover.presenter->Present(Black());
    } catch (const EPlatformError& error) {
      std::fprintf(stderr, "zorvane: cannot cover output %d: %s\n", display, error.what());
      // TCover does not destroy its window, so it is done by hand here, after the presenter that
      // draws to it.
      cover.presenter.reset();
      SDL_DestroyWindow(cover.window);
      continue;
    }
    covers_.push_back(std::move(cover));
  }
  // Ours keeps the keyboard.
  SDL_RaiseWindow(shown);
}

// An empty list is fine, so the destructor may follow an explicit call.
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
    if (SDL_GetWindowID(cover.window) == windowId) cover.presenter->Present(Black());
  }
}
