// TPointerRule: which pointer moves are the user's, and how far each went.
//
// Moves over the display area count, and anywhere while a button pressed over
// it is held, while the screen is held, or where the compositor gives our
// surfaces every move; those over another monitor's cover are taken into our
// window's coordinates. Where the window, the screen or a crossing moved the
// pointer without the user, it is rebased instead: the next move counts from
// where it now is.
//
//   rule.OnMove / rule.OnRebase    receive positions in the window
//   rule.HandleEvent(event, window, area, hold)   true for the pointer's events
//   rule.Rebase(window, hold)      the window or the screen moved under it
//   rule.Settle(window, hold)      between events and frames: passes on the
//                                  moves held back that are due
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/display/ScreenHold.h"

class TPointerRule {
 public:
  std::function<void(int x, int y)> OnMove;
  std::function<void(int x, int y)> OnRebase;

  // `area`: the display area on the window; `hold`: nullptr while the screen
  // is not held.
  bool HandleEvent(const SDL_Event& event, SDL_Window* window, const SDL_Rect& area,
                   TScreenHold* hold);
  void Rebase(SDL_Window* window, const TScreenHold* hold);
  void Settle(SDL_Window* window, TScreenHold* hold);

 private:
  // A move or a crossing's rebase read but not yet passed on.
  struct TReadMove {
    bool rebase = false;
    SDL_MouseMotionEvent motion{};
    int x = 0;
    int y = 0;
    Uint64 due = 0;
  };

  void ReportRebase(int x, int y);
  void ReportMove(const SDL_MouseMotionEvent& motion, int x, int y);
  void Pass(const TReadMove& read);
  void PassOrHold(TReadMove read, const TScreenHold* hold);

  std::vector<TReadMove> heldBack_;  // oldest first

  Uint32 pointerWindow_ = 0;  // the surface the last move was over
  SDL_Point last_{0, 0};      // as last passed on
  bool captured_ = false;     // a button went down over the display area and is held
};
