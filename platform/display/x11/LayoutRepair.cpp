/*
 * Takes a snapshot of the screen's layout through RandR and later mends the live layout against
 * it. FindScreen fills a TScreenFound; once the desktop's mode is back, PutMonitorsBack restores
 * the CRTCs that differ from it, MakeRoomBeside shifts monitors that have come to overlap ours,
 * and GiveScreenBack, which goes last, settles the screen's size and the panning. No state is kept
 * here between calls: everything travels in the snapshot and in the origin or area held by the
 * saver. Wherever CRTCs are placed, the screen is enlarged first, because the server refuses a
 * CRTC that reaches outside it.
 */
#include "platform/display/x11/LayoutRepair.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

#include "platform/display/x11/Monitors.h"
#include "platform/display/x11/X11Window.h"
#include "platform/system/linux/RandR.h"

namespace {

// Asked of the server: Xlib's own figures (DisplayWidth) follow only the
// changes it has read.
SDL_Point ScreenSize(Display* display) {
  Window root = None;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
               &depth);
  return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

// Works on a list of the lit CRTCs: finds ours, shifts the overlapping neighbours in the list,
// adds up the size needed, and only then sends requests. Nothing is sent when no monitor has to
// move.
void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = CurrentScreenResources(display, root);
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
  // Matched by origin alone, since the size has changed from `held` by now. Without a match no
  // monitor is moved.
  const auto ours = std::find_if(lit.begin(), lit.end(), [&held](const Lit& crtc) {
    return crtc.area.x == held.x && crtc.area.y == held.y;
  });
  bool moved = false;
  int width = 0;  // what the monitors need, once moved
  int height = 0;
  for (Lit& crtc : lit) {
    if (ours != lit.end() && &crtc != &*ours && SDL_HasIntersection(&crtc.area, &ours->area)) {
      // With `held` 1280 x 720 at 0,0 and our monitor now 1920 x 1080, a neighbour at x = 1280
      // overlaps it; grewX is 640, so it goes to x = 1920. Only a monitor exactly on the old right
      // or bottom edge shifts: one that mirrors ours from the same origin overlaps too, but stays.
      const int grewX = ours->area.w - held.w;
      const int grewY = ours->area.h - held.h;
      if (grewX > 0 && crtc.area.x == held.x + held.w) crtc.area.x += grewX;
      if (grewY > 0 && crtc.area.y == held.y + held.h) crtc.area.y += grewY;
      moved = moved || crtc.area.x != crtc.was.x || crtc.area.y != crtc.was.y;
    }
    // Taken after the shift and over unmoved monitors as well, so the size covers the whole
    // layout.
    width = std::max(width, crtc.area.x + crtc.area.w);
    height = std::max(height, crtc.area.y + crtc.area.h);
  }
  if (moved) {
    // The screen first grows to hold them (the same size of a pixel kept).
    const int screen = DefaultScreen(display);
    const SDL_Point size = ScreenSize(display);
    const int displayWidth = size.x;
    const int displayHeight = size.y;
    if (width > displayWidth || height > displayHeight) {
      // Each side is at least its present length, so the screen never shrinks here. The
      // millimetres scale along: 508 mm for 1920 pixels becomes 778 mm for 2944, multiplied before
      // dividing so that little is lost to rounding.
      width = std::max(width, displayWidth);
      height = std::max(height, displayHeight);
      XRRSetScreenSize(display, root, width, height,
                       DisplayWidthMM(display, screen) * width / displayWidth,
                       DisplayHeightMM(display, screen) * height / displayHeight);
    }
    for (Lit& crtc : lit) {
      if (crtc.area.x == crtc.was.x && crtc.area.y == crtc.was.y) continue;
      // The request replaces the CRTC's whole configuration, so mode, rotation and outputs are
      // passed again unchanged just to move it.
      XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, crtc.area.x, crtc.area.y,
                       crtc.mode, crtc.rotation, crtc.outputs.data(),
                       static_cast<int>(crtc.outputs.size()));
    }
    XSync(display, False);
  }
  XRRFreeScreenResources(resources);
}

// Without an X11 window the result stays at its defaults, and the zero width and empty `lit` make
// GiveScreenBack and PutMonitorsBack return early.
TScreenFound FindScreen(SDL_Window* window) {
  TScreenFound found;
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return found;
  const int screen = DefaultScreen(display);
  const SDL_Point size = ScreenSize(display);
  found.width = size.x;
  found.height = size.y;
  XRRScreenResources* resources = CurrentScreenResources(display, RootWindow(display, screen));
  ForEachLitCrtc(display, resources, [&found](RRCrtc id, const XRRCrtcInfo& crtc, const SDL_Rect&) {
    found.lit.push_back({id, crtc.mode, crtc.x, crtc.y, crtc.rotation,
                         std::vector<unsigned long>(crtc.outputs, crtc.outputs + crtc.noutput)});
  });
  found.widthMm = DisplayWidthMM(display, screen);
  found.heightMm = DisplayHeightMM(display, screen);
  ForEachPanning(display, resources, [&found](RRCrtc id, const XRRPanning& panning) {
    // A panning area of zero width or height means that the CRTC does not pan, so there is nothing
    // to restore.
    if (panning.width != 0 && panning.height != 0) found.panning.push_back({id, panning});
  });
  if (resources != nullptr) XRRFreeScreenResources(resources);
  return found;
}

namespace {

// The area a CRTC shows in that mode and rotation; empty for a mode the
// server no longer offers.
SDL_Rect AreaOf(const XRRScreenResources* resources, const TCrtcConfig& crtc) {
  for (int i = 0; i < resources->nmode; ++i) {
    const XRRModeInfo& mode = resources->modes[i];
    if (mode.id != crtc.mode) continue;
    // The mode list gives sizes before rotation: a 1920 x 1080 mode turned by 90 degrees covers
    // 1080 x 1920 of the screen.
    const bool turned = (crtc.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    const int width = static_cast<int>(turned ? mode.height : mode.width);
    const int height = static_cast<int>(turned ? mode.width : mode.height);
    return {crtc.x, crtc.y, width, height};
  }
  return {crtc.x, crtc.y, 0, 0};
}

}  // namespace

void PutMonitorsBack(SDL_Window* window, const TScreenFound& found, SDL_Point held) {
  Display* display = nullptr;
  Window xwindow = None;
  if (found.lit.empty() || !X11Of(window, display, xwindow)) return;
  const Window root = DefaultRootWindow(display);
  // Other clients wait from here to XUngrabServer, so none can alter the layout between the
  // comparison and the changes. A return added in between would have to release the server first.
  XGrabServer(display);
  XRRScreenResources* resources = CurrentScreenResources(display, root);
  std::vector<const TCrtcConfig*> changed;
  // Starting from the present size means the screen can only grow here; shrinking it is left to
  // GiveScreenBack.
  SDL_Point needed = ScreenSize(display);
  for (const TCrtcConfig& crtc : found.lit) {
    XRRCrtcInfo* now =
        resources != nullptr ? XRRGetCrtcInfo(display, resources, crtc.crtc) : nullptr;
    if (now == nullptr) continue;  // that CRTC is gone
    bool differs = now->mode != crtc.mode || now->x != crtc.x || now->y != crtc.y ||
                   now->rotation != crtc.rotation ||
                   now->noutput != static_cast<int>(crtc.outputs.size());
    // Runs only when the output counts are equal, which keeps `k` within both lists. The same
    // outputs in another order count as a difference.
    for (int k = 0; !differs && k < now->noutput; ++k) differs = now->outputs[k] != crtc.outputs[k];
    // A monitor dark now was switched off meanwhile (unplugged), but ours,
    // which SDL may leave dark.
    const bool ours = crtc.x == held.x && crtc.y == held.y;
    if (differs && (now->mode != None || ours)) {
      changed.push_back(&crtc);
      const SDL_Rect area = AreaOf(resources, crtc);
      needed.x = std::max(needed.x, area.x + area.w);
      needed.y = std::max(needed.y, area.y + area.h);
    }
    XRRFreeCrtcInfo(now);
  }
  const SDL_Point size = ScreenSize(display);
  if (!changed.empty() && (needed.x != size.x || needed.y != size.y)) {
    // The physical size keeps the pixel density of the snapshot: 508 mm for 1920 pixels found
    // gives 1016 mm for 3840.
    XRRSetScreenSize(display, root, needed.x, needed.y,
                     found.widthMm * needed.x / std::max(found.width, 1),
                     found.heightMm * needed.y / std::max(found.height, 1));
  }
  for (const TCrtcConfig* crtc : changed) {
    // Copied because XRRSetCrtcConfig takes a pointer to non-const outputs and the snapshot is
    // const.
    std::vector<RROutput> outputs(crtc->outputs.begin(), crtc->outputs.end());
    XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y, crtc->mode,
                     static_cast<Rotation>(crtc->rotation), outputs.data(),
                     static_cast<int>(outputs.size()));
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  XUngrabServer(display);
  XSync(display, False);
}

// Starts from the size found and enlarges it for what is lit now and for the panning areas, so a
// screen left larger than that shrinks back. With 1920 x 1080 found and a 1024 wide monitor now at
// x = 1920, the width becomes 2944.
void GiveScreenBack(SDL_Window* window, const TScreenFound& found) {
  Display* display = nullptr;
  Window xwindow = None;
  if (found.width == 0 || !X11Of(window, display, xwindow)) return;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XRRScreenResources* resources = CurrentScreenResources(display, root);
  if (resources == nullptr) return;
  int width = found.width;
  int height = found.height;
  ForEachLitCrtc(
      display, resources,
      [&width, &height](RRCrtc /*id*/, const XRRCrtcInfo& /*crtc*/, const SDL_Rect& area) {
        width = std::max(width, area.x + area.w);
        height = std::max(height, area.y + area.h);
      });
  for (const TScreenFound::Panning& panning : found.panning) {
    width = std::max(width, static_cast<int>(panning.area.left + panning.area.width));
    height = std::max(height, static_cast<int>(panning.area.top + panning.area.height));
  }
  const SDL_Point size = ScreenSize(display);
  if (width != size.x || height != size.y) {
    // At the size found, the recorded millimetres go back exactly, with no rounding.
    const bool asFound = width == found.width && height == found.height;
    XRRSetScreenSize(display, root, width, height,
                     asFound ? found.widthMm : found.widthMm * width / found.width,
                     asFound ? found.heightMm : found.heightMm * height / found.height);
  }
  for (const TScreenFound::Panning& panning : found.panning) {
    XRRPanning* now = XRRGetPanning(display, resources, panning.crtc);
    if (now == nullptr) continue;
    XRRPanning wanted = panning.area;
    if (now->left != wanted.left || now->top != wanted.top || now->width != wanted.width ||
        now->height != wanted.height) {
      // The snapshot's timestamp predates the mode changes, so the current one is sent lest the
      // request count as outdated.
      wanted.timestamp = now->timestamp;
      XRRSetPanning(display, resources, panning.crtc, &wanted);
    }
    XRRFreePanning(now);
  }
  XSync(display, False);
  XRRFreeScreenResources(resources);
}
