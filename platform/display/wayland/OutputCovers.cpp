#include "platform/display/wayland/OutputCovers.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Errors.h"
#include "platform/display/wayland/Presenter.h"
#include "platform/display/wayland/WindowFlags.h"

namespace {

std::vector<SDL_Rect> OutputPlaces() {
  std::vector<SDL_Rect> places(static_cast<size_t>(std::max(0, SDL_GetNumVideoDisplays())));
  for (size_t k = 0; k < places.size(); ++k) {
    SDL_GetDisplayBounds(static_cast<int>(k), &places[k]);
  }
  return places;
}

// SDL makes a window full screen on the first output, in its own order, whose
// place as SDL last heard of it holds the window's middle; and it takes an
// output that already has a full-screen window of ours as an order to
// minimize that one. While a change of outputs is still coming in (a docking
// profile: a new output, then the others' new scale and places) those places
// overlap, and the middle of the new output may lie in ours. A point that
// only the wanted output answers to is found among its own; none where SDL
// places it wholly inside an earlier one.
bool PointOnlyOf(int display, const std::vector<SDL_Rect>& places, SDL_Point& point) {
  const SDL_Rect& own = places[static_cast<size_t>(display)];
  const auto firstHolder = [&](const SDL_Point& p) {
    for (size_t k = 0; k < places.size(); ++k) {
      if (SDL_PointInRect(&p, &places[k])) return static_cast<int>(k);
    }
    return -1;
  };
  point = {own.x + own.w / 2, own.y + own.h / 2};
  if (firstHolder(point) == display) return true;
  constexpr int kStep = 16;
  for (int y = own.y; y < own.y + own.h; y += kStep) {
    for (int x = own.x; x < own.x + own.w; x += kStep) {
      point = {x, y};
      if (firstHolder(point) == display) return true;
    }
  }
  return false;
}

}  // namespace

void TOutputCovers::Cover(SDL_Window* shown, int ours) {
  const std::vector<SDL_Rect> places = OutputPlaces();
  for (int display = 0, n = static_cast<int>(places.size()); display < n; ++display) {
    if (display == ours) continue;
    SDL_Point middle{};
    if (!PointOnlyOf(display, places, middle)) continue;  // made when SDL hears of its place
    // Made hidden, 2 x 2 around that point, and full screen only as it shows:
    // SDL keeps a hidden window's size until then, so its middle stays put.
    TCover cover;
    cover.window = SDL_CreateWindow("", middle.x - 1, middle.y - 1, 2, 2,
                                    (WaylandWindowFlags() & ~SDL_WINDOW_FULLSCREEN_DESKTOP) |
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (cover.window == nullptr) {
      std::fprintf(stderr, "zorvane: cannot cover output %d: %s\n", display, SDL_GetError());
      continue;
    }
    SDL_SetWindowFullscreen(cover.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(cover.window);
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
  // As SDL has them now: making the covers full screen may have set their
  // outputs' modes anew.
  made_ = OutputPlaces();
  covering_ = true;
}

// Asked before every frame: compared in place, nothing made.
bool TOutputCovers::Stale() const {
  if (!covering_) return false;
  if (SDL_GetNumVideoDisplays() != static_cast<int>(made_.size())) return true;
  for (size_t k = 0; k < made_.size(); ++k) {
    SDL_Rect now{};
    SDL_GetDisplayBounds(static_cast<int>(k), &now);
    if (SDL_RectEquals(&now, &made_[k]) == SDL_FALSE) return true;
  }
  return false;
}

void TOutputCovers::Uncover() {
  for (TCover& cover : covers_) {
    cover.presenter.reset();  // before the surface goes
    SDL_DestroyWindow(cover.window);
  }
  covers_.clear();
  covering_ = false;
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
