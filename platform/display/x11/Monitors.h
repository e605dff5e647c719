// The monitors of the screen the saver covers, and black windows over those
// its picture is not shown on (X11; on Windows the other monitors keep the
// desktop, as they do under an exclusive full-screen program there, and these
// do nothing).
//
//   taking the display:  covers.Cover(MonitorAreas(window), shown); WatchMonitors(window)
//   between frames:      MonitorsChanged(): another client switched a mode, or a
//                        monitor came or went; look again
//                        StackingChanged(): covers.KeepOnTop(window)
//   giving it back:      covers.Uncover(); StopWatchingMonitors(); the mode back;
//                        MakeRoomBeside(window, held)
//
// A screen saver covers every screen: the other monitors keep their modes and
// show black. The pointer over them is reported to their windows, in their
// coordinates; Origin() turns those into the screen's.
#pragma once

#include <SDL.h>

#include <vector>

// Each lit monitor's area on the screen, in pixels (XRandR's CRTCs), as the
// server has it now; empty when it cannot say, and under Xwayland, where the
// compositor decides where windows go.
std::vector<SDL_Rect> MonitorAreas(SDL_Window* window);

// The area of `monitors` that holds `point`; the first one when none does, and
// {0, 0, 0, 0} when there are none.
inline SDL_Rect MonitorAt(const std::vector<SDL_Rect>& monitors, SDL_Point point) {
  for (const SDL_Rect& area : monitors) {
    if (SDL_PointInRect(&point, &area)) return area;
  }
  return monitors.empty() ? SDL_Rect{0, 0, 0, 0} : monitors.front();
}

// Moves and sizes the window to `area` directly: without a window manager
// nothing else fits a full-screen window to a monitor whose mode changed.
void PlaceWindow(SDL_Window* window, const SDL_Rect& area);

// Once the desktop's mode is back on the monitor that showed the saver in
// `held` (its area in the saver's mode): a monitor switched on meanwhile and
// placed against that monitor's right or bottom edge, as it was then, would
// now overlap it; it moves out by as much as the monitor grew, as a monitor
// placed there under the desktop's mode would lie.
void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held);

void WatchMonitors(SDL_Window* window);
// True once after each change of the screen's configuration.
bool MonitorsChanged();
// True once after a window was mapped or restacked at the top level: another
// client's may now lie above the saver's.
bool StackingChanged();
void StopWatchingMonitors();

class TMonitorCovers {
 public:
  TMonitorCovers() = default;
  ~TMonitorCovers() { Uncover(); }
  TMonitorCovers(const TMonitorCovers&) = delete;
  TMonitorCovers& operator=(const TMonitorCovers&) = delete;

  // A black window with a blank cursor over each of `monitors` but `shown`;
  // kept as they are when those are the areas already covered.
  void Cover(const std::vector<SDL_Rect>& monitors, const SDL_Rect& shown);
  void Uncover();
  // Where the cover window `windowId` lies on the screen; false when it is none of ours.
  bool Origin(Uint32 windowId, SDL_Point& origin) const;
  // The covers and `window` back on top of everything where another window
  // lies above any of them; true when they were raised (what showed above
  // them must be drawn over).
  bool KeepOnTop(SDL_Window* window);

 private:
  std::vector<SDL_Window*> windows_;
  std::vector<SDL_Rect> areas_;  // what they cover
};
