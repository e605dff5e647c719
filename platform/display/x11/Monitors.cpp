#include "platform/display/x11/Monitors.h"

#include <X11/Xlib.h>

#include <cstring>

#include "platform/display/x11/X11Window.h"
#include "platform/system/linux/RandR.h"

std::vector<SDL_Rect> MonitorAreas(SDL_Window* window) {
  std::vector<SDL_Rect> areas;
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return areas;
  XRRScreenResources* resources = CurrentScreenResources(display, DefaultRootWindow(display));
  // Under a Wayland compositor's Xwayland (its outputs are all named
  // XWAYLAND0, XWAYLAND1, ...) the compositor places X windows itself, on the
  // output it chooses: a cover meant for another monitor would land on ours,
  // over the picture. None is made there, and no window moved.
  if (resources != nullptr && resources->noutput > 0) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[0]);
    const bool xwayland = output != nullptr && std::strncmp(output->name, "XWAYLAND", 8) == 0;
    if (output != nullptr) XRRFreeOutputInfo(output);
    if (xwayland) {
      XRRFreeScreenResources(resources);
      return areas;
    }
  }
  ForEachLitCrtc(display, resources, [&areas](RRCrtc, const XRRCrtcInfo&, const SDL_Rect& area) {
    areas.push_back(area);
  });
  if (resources != nullptr) XRRFreeScreenResources(resources);
  return areas;
}

void WindowSizeOnServer(SDL_Window* window, int& width, int& height) {
  SDL_GetWindowSize(window, &width, &height);
  Display* display = nullptr;
  Window xwindow = None;
  Window root = None;
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (X11Of(window, display, xwindow) &&
      XGetGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) != 0) {
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }
}

void PlaceWindow(SDL_Window* window, const SDL_Rect& area) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.w),
                    static_cast<unsigned>(area.h));
  XFlush(display);
}
