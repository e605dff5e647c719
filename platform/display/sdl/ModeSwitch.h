// TModeSwitch: the saver's window full screen in exactly the mode it wants,
// through SDL, where the display system has modes to switch (X11, Windows),
// with the mode watchdog told before the switch and after the way back.
//
//   mode.Switch();            // throws "Display mode cannot be changed (800x600 32bit)"
//   mode.LeaveFullScreen();   // the desktop's mode back
//   mode.EndGuard();          // the watchdog stands down
//
// SDL would silently stretch to another mode: the display's mode list is
// checked first.
#pragma once

#include <SDL.h>

#include "platform/display/ScreenHold.h"

class TModeSwitch {
 public:
  TModeSwitch(SDL_Window* window, const TScreenMode& wanted) : window_(window), wanted_(wanted) {}

  void Switch();
  void LeaveFullScreen();
  void EndGuard();

  bool FullScreen() const { return fullScreen_; }
  // Our monitor's area in our mode, once full screen.
  const SDL_Rect& Held() const { return held_; }

 private:
  SDL_Window* window_;
  TScreenMode wanted_;
  SDL_Rect held_{0, 0, 0, 0};
  bool fullScreen_ = false;
  bool guarded_ = false;  // the mode watchdog knows the desktop's mode
};
