#include "platform/display/PointerRule.h"

#include <cstdlib>

#include "platform/display/Pointer.h"

// A window that moves (to the screen's origin for the mode switch) or a mode
// that changes shifts the pointer's window coordinates without the user doing
// anything; the next real move must be measured from where the pointer now is.
void TPointerRule::Rebase(SDL_Window* window, const TScreenHold* hold) {
  heldBack_.clear();  // read before the change: where the pointer now is says it all
  if (window == nullptr) return;
  int x = 0;
  int y = 0;
  PointerInWindow(window, x, y);
  ReportRebase(x, y);
  if (!(hold != nullptr && hold->SurfacesGetEveryMove())) {
    // The next move over our window counts from here; one over a cover
    // (somewhere else) is taken as where the pointer is first.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const bool over = x >= 0 && y >= 0 && x < width && y < height;
    pointerWindow_ = over ? SDL_GetWindowID(window) : 0;
  }
}

void TPointerRule::ReportRebase(int x, int y) {
  last_ = {x, y};
  if (OnRebase) OnRebase(x, y);
}

// A move is as long as the shorter of two measures: from the last place we
// passed on, and SDL's own from the last place it saw. Ours may start from
// an X server's stale answer (Xwayland's before the compositor first gives
// our surface the pointer, at the first move over it, when the pointer
// jumps); SDL's from coordinates a window's move made old. Neither is ever
// shorter than the user's move.
void TPointerRule::ReportMove(const SDL_MouseMotionEvent& motion, int x, int y) {
  const int ours = std::abs(x - last_.x) + std::abs(y - last_.y);
  if (std::abs(motion.xrel) + std::abs(motion.yrel) < ours) {
    ReportRebase(x - motion.xrel, y - motion.yrel);
  }
  last_ = {x, y};
  if (OnMove) OnMove(x, y);
}

void TPointerRule::Pass(const TReadMove& read) {
  if (read.rebase) {
    ReportRebase(read.x, read.y);
  } else {
    ReportMove(read.motion, read.x, read.y);
  }
}

void TPointerRule::PassOrHold(TReadMove read, const TScreenHold* hold) {
  const int holdBack = hold != nullptr ? hold->MovesHeldBackMs() : 0;
  if (holdBack <= 0 && heldBack_.empty()) {
    Pass(read);
    return;
  }
  read.due = SDL_GetTicks64() + static_cast<Uint64>(holdBack > 0 ? holdBack : 0);
  heldBack_.push_back(read);
}

void TPointerRule::Settle(SDL_Window* window, TScreenHold* hold) {
  if (heldBack_.empty()) return;
  if (hold != nullptr && hold->FollowMonitorChange()) {
    Rebase(window, hold);
    return;
  }
  const Uint64 now = SDL_GetTicks64();
  while (!heldBack_.empty() && heldBack_.front().due <= now) {
    const TReadMove read = heldBack_.front();
    heldBack_.erase(heldBack_.begin());
    Pass(read);
  }
}

bool TPointerRule::HandleEvent(const SDL_Event& event, SDL_Window* window, const SDL_Rect& area,
                               TScreenHold* hold) {
  const auto inside = [&area](int x, int y) {
    return x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
  };
  // While we hold the screen, or the compositor gives our full-screen
  // surfaces every move, the whole screen is ours: every move counts.
  const bool everyMove = hold != nullptr && (hold->CoversScreen() || hold->SurfacesGetEveryMove());
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (inside(event.button.x, event.button.y)) captured_ = true;
      return true;
    case SDL_MOUSEBUTTONUP:
      if ((SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(event.button.button)) == 0) {
        captured_ = false;
      }
      return true;
    case SDL_MOUSEMOTION: {
      // A move read together with a change of the monitors may be the jump
      // that change made: it is where the pointer now is.
      if (hold != nullptr && hold->FollowMonitorChange()) {
        Rebase(window, hold);
        return true;
      }
      int x = event.motion.x;
      int y = event.motion.y;
      // Over another monitor's cover: into our window's coordinates. A move
      // SDL reported for a cover since made anew is in coordinates nobody
      // knows any more. (A compositor's surfaces each keep their own.)
      SDL_Point cover{0, 0};
      const bool overCover = hold != nullptr && hold->CoverOrigin(event.motion.windowID, cover);
      const Uint32 ours = window != nullptr ? SDL_GetWindowID(window) : 0;
      const bool surfacesGetAll = hold != nullptr && hold->SurfacesGetEveryMove();
      if (!surfacesGetAll && !overCover && event.motion.windowID != ours) return true;
      if (overCover) {
        int windowX = 0;
        int windowY = 0;
        SDL_GetWindowPosition(window, &windowX, &windowY);
        x += cover.x - windowX;
        y += cover.y - windowY;
      }
      // The first move over another of our windows is where the pointer now
      // is, and the moves from there count: SDL makes one up whenever the
      // pointer crosses into a window, also when a grab taken again or a
      // cover made anew puts it there, at a place clamped to that window.
      // One with no distance from the last is made up too: SDL had lost
      // track (a grab, a change of the screen, a crossing).
      if (event.motion.windowID != pointerWindow_ ||
          (event.motion.xrel == 0 && event.motion.yrel == 0)) {
        pointerWindow_ = event.motion.windowID;
        PassOrHold({.rebase = true, .x = x, .y = y}, hold);
        return true;
      }
      if (inside(x, y) || captured_ || everyMove) {
        PassOrHold({.motion = event.motion, .x = x, .y = y}, hold);
      }
      return true;
    }
    default:
      return false;
  }
}
