// The screen's layout mended once the desktop's mode is back.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

// Once the desktop's mode is back on the monitor that showed the saver in
// `held` (its area in the saver's mode): a monitor switched on meanwhile and
// placed against that monitor's right or bottom edge, as it was then, would
// now overlap it; it moves out by as much as the monitor grew, as a monitor
// placed there under the desktop's mode would lie.
void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held);

// The screen as found before the saver changed it: its size, which may be
// larger than its monitors (`xrandr --fb`), and each monitor's panning area.
// SDL's setting the desktop's mode back fits the screen to the mode and drops
// the panning.
struct TScreenFound {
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

// Once the desktop's mode is back and room is made: the panning found, and
// the screen's size found, or larger where monitors switched on meanwhile
// need it.
void GiveScreenBack(SDL_Window* window, const TScreenFound& found);
