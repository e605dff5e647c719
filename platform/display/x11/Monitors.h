// The monitors of the screen the saver covers, as the X server has them
// (XRandR's CRTCs), and placing a window on one.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

#include "platform/system/linux/RandR.h"

// Each lit monitor's area on the screen, in pixels, as the server has it now;
// empty when it cannot say, and under Xwayland, where the compositor decides
// where windows go.
std::vector<SDL_Rect> MonitorAreas(SDL_Window* window);

// The area of `monitors` that holds `point`; the first one when none does, and
// {0, 0, 0, 0} when there are none.
inline SDL_Rect MonitorAt(const std::vector<SDL_Rect>& monitors, SDL_Point point) {
  for (const SDL_Rect& area : monitors) {
    if (SDL_PointInRect(&point, &area)) return area;
  }
  return monitors.empty() ? SDL_Rect{0, 0, 0, 0} : monitors.front();
}

// The window's size as the server has it. SDL takes a window to have its
// mode's size as soon as it goes full screen, while without a window manager
// it keeps the size it was made with (the form's, two rows taller than the
// mode) until we change it.
void WindowSizeOnServer(SDL_Window* window, int& width, int& height);

// Moves and sizes the window to `area` directly: without a window manager
// nothing else fits a full-screen window to a monitor whose mode changed.
void PlaceWindow(SDL_Window* window, const SDL_Rect& area);

// Each lit CRTC (a monitor showing something) with its area, as the server
// has it now; the info is good for the call.
template <class Use>
void ForEachLitCrtc(Display* display, XRRScreenResources* resources, Use use) {
  ForEachCrtcInfo(display, resources, [&use](RRCrtc id, const XRRCrtcInfo& crtc) {
    if (crtc.mode != None && crtc.noutput > 0) {
      use(id, crtc,
          SDL_Rect{crtc.x, crtc.y, static_cast<int>(crtc.width), static_cast<int>(crtc.height)});
    }
  });
}
