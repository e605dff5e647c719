// TMonitorCovers: black windows of our own over every monitor but the one the
// saver shows on; their modes untouched. A screen saver covers every screen.
//
// They are plain windows, not SDL's. They never take the focus (a click on
// one leaves the keyboard with the saver), hide the cursor and pass every move
// over them on as an SDL motion of a window of theirs, measured from their
// last one: SDL's own windows lose track of the pointer at every leave notice
// (Wine sends one after each move over a second window), so each move over
// them would read as the first.
//
//   covers.Cover(saver);        taking the screen, and again when Stale()
//   covers.Stale()              a monitor came, went or moved, or a cover was
//                               hidden or told of a display change, since
//   covers.PutOnTop(saver);     the covers, then the saver's window, topmost
//   covers.Origin(id, origin)   where the cover window `id` lies on the desktop
//   covers.Uncover();
#pragma once

#include <SDL.h>
#include <windows.h>

#include <vector>

class TMonitorCovers {
 public:
  TMonitorCovers() = default;
  ~TMonitorCovers() { Uncover(); }
  TMonitorCovers(const TMonitorCovers&) = delete;
  TMonitorCovers& operator=(const TMonitorCovers&) = delete;

  void Cover(HWND saver);
  void Uncover();
  bool Empty() const { return covers_.empty(); }
  // The monitor list is looked at twice a second at most: under Wine each
  // look refreshes the display cache, work the 50 ms tending need not
  // repeat.
  bool Stale();
  // The same, looked at now: for a pointer move, which may be the jump a
  // change of the monitors made.
  bool StaleNow() { return changed_ || MonitorsMoved(); }
  // A display change heard elsewhere (by the saver's own window).
  void DisplayChanged() { changed_ = true; }
  void PutOnTop(HWND saver) const;
  bool Origin(Uint32 windowId, SDL_Point& origin) const;

  LRESULT Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct TCover {
    HWND window = nullptr;
    RECT area{0, 0, 0, 0};  // the monitor it covers, on the desktop
    Uint32 id = 0;
    bool seen = false;  // a move over it was passed on
    POINT last{0, 0};   // that move, in the cover
  };

  bool MonitorsMoved() const;
  void CoverMonitor(const RECT& area);
  static void PassOnMove(TCover& cover, POINT at);
  static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC dc, LPRECT area, LPARAM self);

  std::vector<TCover> covers_;
  std::vector<RECT> monitors_;  // every monitor, ours too, as the covers were made
  HMONITOR ours_ = nullptr;
  // Window identities for the covers' motions, far above SDL's own (counted
  // from 1 as windows are made), never given twice.
  Uint32 nextId_ = 0xC0000000u;
  bool changed_ = false;
  ULONGLONG lastLook_ = 0;  // when the monitor list was last compared (GetTickCount64)
};
