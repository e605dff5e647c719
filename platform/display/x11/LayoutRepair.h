// The screen's layout mended once the desktop's mode is back.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

#include "platform/system/linux/ScreenConfig.h"

// Once the desktop's mode is back on the monitor that showed the saver in
// `held` (its area in the saver's mode): a monitor switched on meanwhile and
// placed against that monitor's right or bottom edge, as it was then, would
// now overlap it; it moves out by as much as the monitor grew, as a monitor
// placed there under the desktop's mode would lie.
void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held);

// The screen as found before the saver changed it: each lit monitor's
// configuration, the screen's size, which may be larger than its monitors
// (`xrandr --fb`), and each monitor's panning area. SDL's setting the
// desktop's mode back fits the screen to the mode and drops the panning; a
// monitor not at the screen's origin it leaves dark (the screen shrunk to the
// mode no longer holds it).
struct TScreenFound {
  std::vector<TCrtcConfig> lit;
  int width = 0;  // 0: not found
  int height = 0;
  int widthMm = 0;
  int heightMm = 0;
  struct Panning {
    RRCrtc crtc;
    XRRPanning area;
  };
  std::vector<Panning> panning;  // the CRTCs that had some
};
TScreenFound FindScreen(SDL_Window* window);

// Once SDL has put the desktop's mode back: each monitor lit at the start and
// lit now as it was found (its mode, place and rotation), and ours (at `held`,
// the origin it kept in our mode) also where SDL left it dark. One another
// program switched off meanwhile stays off. The screen grows to hold them
// where it must.
void PutMonitorsBack(SDL_Window* window, const TScreenFound& found, SDL_Point held);

// Once the monitors are back and room is made: the panning found, and the
// screen's size found, or larger where monitors switched on meanwhile need it.
void GiveScreenBack(SDL_Window* window, const TScreenFound& found);
