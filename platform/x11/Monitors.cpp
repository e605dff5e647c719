#include "platform/Monitors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/X11Window.h"

namespace {

int RandrEventBase = -1;
bool Changed = false;

// SDL hands every X event it reads to this filter as a window-system event
// once those are switched on; only the screen's configuration changes matter
// here, and none of them needs to reach the queue.
int NoteScreenChanges(void* /*unused*/, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && RandrEventBase >= 0) {
    const int type = message->msg.x11.event.type;
    if (type == RandrEventBase + RRScreenChangeNotify || type == RandrEventBase + RRNotify) {
      Changed = true;
    }
  }
  return 0;
}

}  // namespace

std::vector<SDL_Rect> MonitorAreas(SDL_Window* window) {
  std::vector<SDL_Rect> areas;
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return areas;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  for (int i = 0; resources != nullptr && i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    if (crtc->mode != None && crtc->noutput > 0) {
      areas.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width),
                       static_cast<int>(crtc->height)});
    }
    XRRFreeCrtcInfo(crtc);
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  return areas;
}

void PlaceWindow(SDL_Window* window, const SDL_Rect& area) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.w),
                    static_cast<unsigned>(area.h));
  XFlush(display);
}

void WatchMonitors(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  int errorBase = 0;
  if (!X11Of(window, display, xwindow) || !XRRQueryExtension(display, &RandrEventBase, &errorBase)) {
    RandrEventBase = -1;
    return;
  }
  // SDL asks for output changes only (monitors plugged in); a mode switched by
  // another client shows as a change of the screen and of a CRTC.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  SDL_SetEventFilter(NoteScreenChanges, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  Changed = false;
}

bool MonitorsChanged() {
  if (!Changed) return false;
  Changed = false;
  return true;
}

void StopWatchingMonitors() {
  if (RandrEventBase < 0) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
  RandrEventBase = -1;
  Changed = false;
}

void TMonitorCovers::Cover(const std::vector<SDL_Rect>& monitors, const SDL_Rect& shown) {
  std::vector<SDL_Rect> others;
  for (const SDL_Rect& area : monitors) {
    if (!SDL_RectEquals(&area, &shown)) others.push_back(area);
  }
  const auto same = [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b); };
  if (std::equal(others.begin(), others.end(), areas_.begin(), areas_.end(), same)) return;
  Uncover();
  areas_ = others;
  for (const SDL_Rect& area : others) {
    // Full screen on the desktop's own mode of that monitor: a window manager
    // puts it above its panels; without one SDL places it on the monitor.
    SDL_Window* cover = SDL_CreateWindow(
        "", area.x, area.y, area.w, area.h,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
            SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (cover == nullptr) {
      areas_.erase(areas_.begin() + static_cast<long>(windows_.size()));
      continue;
    }
    Display* display = nullptr;
    Window xwindow = None;
    if (X11Of(cover, display, xwindow)) {
      // The server paints it black by itself whenever it shows: no frames,
      // no memory for a picture.
      XSetWindowBackground(display, xwindow, BlackPixel(display, DefaultScreen(display)));
      const Cursor blank = MakeBlankCursor(display, xwindow);
      XDefineCursor(display, xwindow, blank);
      XFreeCursor(display, blank);
    }
    SDL_ShowWindow(cover);
    windows_.push_back(cover);
  }
}

void TMonitorCovers::Uncover() {
  for (SDL_Window* cover : windows_) SDL_DestroyWindow(cover);
  windows_.clear();
  areas_.clear();
}

bool TMonitorCovers::Origin(Uint32 windowId, SDL_Point& origin) const {
  // From the areas they were made for: SDL places a full-screen window by its
  // own idea of the monitors, which may be older than the server's.
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (SDL_GetWindowID(windows_[i]) == windowId) {
      origin = {areas_[i].x, areas_[i].y};
      return true;
    }
  }
  return false;
}
