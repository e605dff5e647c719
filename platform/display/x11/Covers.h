// TMonitorCovers: black windows over the monitors the saver's picture is not
// shown on. A screen saver covers every screen: the other monitors keep their
// modes and show black. The pointer over them is reported to their windows,
// in their coordinates; Origin() turns those into the screen's.
//
//   covers.Cover(MonitorAreas(window), shown);   taking the display, and again
//                                                when the monitors change
//   covers.KeepOnTop(window)                     when the stacking changed
//   covers.Uncover();                            giving it back
#pragma once

#include <SDL.h>

#include <vector>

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
