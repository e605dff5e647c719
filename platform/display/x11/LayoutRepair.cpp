#include "platform/display/x11/LayoutRepair.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

#include "platform/display/x11/Monitors.h"
#include "platform/display/x11/X11Window.h"

void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return;
  struct Lit {
    RRCrtc id;
    RRMode mode;
    Rotation rotation;
    std::vector<RROutput> outputs;
    SDL_Point was;
    SDL_Rect area;  // where it is, then where it goes
  };
  std::vector<Lit> lit;
  ForEachLitCrtc(display, resources,
                 [&lit](RRCrtc id, const XRRCrtcInfo& crtc, const SDL_Rect& area) {
                   lit.push_back({id,
                                  crtc.mode,
                                  crtc.rotation,
                                  std::vector<RROutput>(crtc.outputs, crtc.outputs + crtc.noutput),
                                  {area.x, area.y},
                                  area});
                 });
  const auto ours = std::find_if(lit.begin(), lit.end(), [&held](const Lit& crtc) {
    return crtc.area.x == held.x && crtc.area.y == held.y;
  });
  bool moved = false;
  int width = 0;  // what the monitors need, once moved
  int height = 0;
  for (Lit& crtc : lit) {
    if (ours != lit.end() && &crtc != &*ours && SDL_HasIntersection(&crtc.area, &ours->area)) {
      const int grewX = ours->area.w - held.w;
      const int grewY = ours->area.h - held.h;
      if (grewX > 0 && crtc.area.x == held.x + held.w) crtc.area.x += grewX;
      if (grewY > 0 && crtc.area.y == held.y + held.h) crtc.area.y += grewY;
      moved = moved || crtc.area.x != crtc.was.x || crtc.area.y != crtc.was.y;
    }
    width = std::max(width, crtc.area.x + crtc.area.w);
    height = std::max(height, crtc.area.y + crtc.area.h);
  }
  if (moved) {
    // The screen first grows to hold them (the same size of a pixel kept).
    const int screen = DefaultScreen(display);
    const int displayWidth = DisplayWidth(display, screen);
    const int displayHeight = DisplayHeight(display, screen);
    if (width > displayWidth || height > displayHeight) {
      width = std::max(width, displayWidth);
      height = std::max(height, displayHeight);
      XRRSetScreenSize(display, root, width, height,
                       DisplayWidthMM(display, screen) * width / displayWidth,
                       DisplayHeightMM(display, screen) * height / displayHeight);
    }
    for (Lit& crtc : lit) {
      if (crtc.area.x == crtc.was.x && crtc.area.y == crtc.was.y) continue;
      XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, crtc.area.x, crtc.area.y,
                       crtc.mode, crtc.rotation, crtc.outputs.data(),
                       static_cast<int>(crtc.outputs.size()));
    }
    XSync(display, False);
  }
  XRRFreeScreenResources(resources);
}
