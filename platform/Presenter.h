// TPresenter: frames for a window whose video driver lends no framebuffer of
// its own to draw into: SDL's Wayland driver (without OpenGL) has none. The
// frames then go to the compositor in shared-memory buffers of ours, attached
// to SDL's own surface, and the compositor paces them.
//
//   if (Backend().framesInOwnBuffers) presenter = MakePresenter(window);  // throws why not
//   presenter->WaitForNext();              // the compositor showed the last frame
//   presenter->Present(picture);           // the whole picture, fitted to the window
//
// Wayland (wayland/Presenter.cpp): wl_shm buffers (a few, never one the
// compositor still reads) on an event queue of our own beside SDL's, holding
// the picture at 1:1 with black bars that give them the window's shape, scaled
// to the whole window by the compositor (wp_viewporter). Without the
// viewporter our own scaler fits the picture into window-sized buffers. Only
// the tiles that changed are copied in and reported as damage.
// Frame callbacks are the vertical blank; a hidden surface gets none, so a
// wait never lasts longer than kMaxWaitMs. A connection to the compositor that
// breaks ends the program with one line on stderr and status 1.
//
// Elsewhere (X11, Windows) SDL lends the framebuffer (Backend.h) and
// MakePresenter is never called.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

class TPresenter {
 public:
  virtual ~TPresenter() = default;
  virtual void WaitForNext() = 0;
  // Shows `picture` (32 bits a pixel); what the compositor showed before stays
  // until then.
  virtual void Present(const SDL_Surface* picture) = 0;

  static constexpr int kMaxWaitMs = 100;
};

// What a window for MakePresenter is made with, beside its own flags: on
// Wayland what keeps SDL from making it an OpenGL window (0 where nothing
// does, or nothing needs to).
Uint32 PresentedWindowFlags();
std::unique_ptr<TPresenter> MakePresenter(SDL_Window* window);

// Black full-screen surfaces on every output but the one the saver shows on:
// a compositor puts a full-screen surface on one output only. The cursor is
// hidden over them as over the saver's own.
//
//   covers.Cover(window);        once the saver's window is full screen, and
//                                again when an output comes or goes
//   covers.Covers(windowId)      true for their own windows' events
//   covers.Refresh(windowId)     black again at a cover's new size
//   covers.Uncover();
class TOutputCovers {
 public:
  TOutputCovers() = default;
  ~TOutputCovers() { Uncover(); }
  TOutputCovers(const TOutputCovers&) = delete;
  TOutputCovers& operator=(const TOutputCovers&) = delete;

  void Cover(SDL_Window* shown);
  void Uncover();
  bool Covers(Uint32 windowId) const;
  // A cover that changed size is shown black again at its new size.
  void Refresh(Uint32 windowId);

 private:
  struct TCover {
    SDL_Window* window = nullptr;
    std::unique_ptr<TPresenter> presenter;
  };
  std::vector<TCover> covers_;
};
