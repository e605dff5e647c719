// Black full-screen surfaces on every output but the one the saver shows on:
// a compositor puts a full-screen surface on one output only. The cursor is
// hidden over them as over the saver's own.
//
//   covers.Cover(window, ours);  once the saver's window is full screen, and
//                                again when an output comes or goes; `ours`:
//                                the SDL display it shows on
//   covers.Stale()               an output moved or changed size since, as
//                                SDL heard of it: time to make them anew
//   covers.Covers(windowId)      true for their own windows' events
//   covers.Refresh(windowId)     black again at a cover's new size
//   covers.Uncover();
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/draw/Surface.h"

class TOutputCovers {
 public:
  TOutputCovers() = default;
  ~TOutputCovers() { Uncover(); }
  TOutputCovers(const TOutputCovers&) = delete;
  TOutputCovers& operator=(const TOutputCovers&) = delete;

  void Cover(SDL_Window* shown, int ours);
  void Uncover();
  bool Covers(Uint32 windowId) const;
  // The places of a change of outputs come over several messages (a new
  // output first, then the others' new scale and places); an output whose
  // place was not known yet may have no cover.
  bool Stale() const;
  // A cover that changed size is shown black again at its new size.
  void Refresh(Uint32 windowId);

 private:
  struct TCover {
    SDL_Window* window = nullptr;
    std::unique_ptr<TPresenter> presenter;
    std::unique_ptr<TDirectDrawSurface> black;  // what it shows, fitted to any size
  };
  std::vector<TCover> covers_;
  std::vector<SDL_Rect> made_;  // the outputs' places the covers were made for
  bool covering_ = false;
};
