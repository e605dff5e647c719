// The monitors of the screen the saver covers, as the X server has them
// (XRandR's CRTCs), and placing a window on one.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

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

// Moves and sizes the window to `area` directly: without a window manager
// nothing else fits a full-screen window to a monitor whose mode changed.
void PlaceWindow(SDL_Window* window, const SDL_Rect& area);

// Each lit CRTC (a monitor showing something) with its area, as the server
// has it now; the info is freed once `use` returns.
template <class Use>
void ForEachLitCrtc(Display* display, XRRScreenResources* resources, Use use) {
  for (int i = 0; resources != nullptr && i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    if (crtc->mode != None && crtc->noutput > 0) {
      use(resources->crtcs[i], *crtc,
          SDL_Rect{crtc->x, crtc->y, static_cast<int>(crtc->width),
                   static_cast<int>(crtc->height)});
    }
    XRRFreeCrtcInfo(crtc);
  }
}
