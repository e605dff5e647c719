#include "platform/display/x11/Monitors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstring>

#include "platform/display/x11/InputGrab.h"
#include "platform/display/x11/X11Window.h"

namespace {

int RandrEventBase = -1;
bool Changed = false;
bool Restacked = false;  // a window was mapped or moved in the stacking order
long RootMask = 0;       // what this connection asked of the root window before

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

// The window among the root's children that holds `window`: a window
// manager's frame around it, or the window itself; None once it is gone.
Window TopLevel(Display* display, Window window) {
  for (;;) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return None;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

// SDL hands every X event it reads to this filter as a window-system event
// once those are switched on, and then the events it makes of it. Of the X
// events, only the screen's configuration changes, windows coming up on top,
// the pointer's crossings and a focus lost (handed to the input's hold)
// matter here, and none of them needs to reach
// the queue. At a crossing SDL makes up a move to the place the crossing
// names, which may be far from the last move it saw (a window or grab came
// or went, a monitor's change put the pointer there, a compositor first gives
// Xwayland its pointer): marked as no distance moved, it is taken as where
// the pointer is.
int NoteScreenChanges(void* /*unused*/, SDL_Event* event) {
  static bool crossing = false;
  if (event->type == SDL_MOUSEMOTION && crossing) {
    event->motion.xrel = 0;
    event->motion.yrel = 0;
  }
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || RandrEventBase < 0) return 0;
  const XEvent& x = message->msg.x11.event;
  crossing = x.type == EnterNotify || x.type == LeaveNotify;
  TakeFocusBackAtLoss(x);
  if (x.type == RandrEventBase + RRScreenChangeNotify || x.type == RandrEventBase + RRNotify) {
    Changed = true;
  }
  // A window mapped at the top level, or restacked there: it may now lie
  // above ours. Without a window manager any window mapped lies on top; with
  // one, windows it does not manage (pop-ups, notifications, a program
  // raising its own window again and again) still can.
  if ((x.type == MapNotify && x.xmap.event != x.xmap.window) ||
      (x.type == ConfigureNotify && x.xconfigure.event != x.xconfigure.window) ||
      (x.type == CirculateNotify && x.xcirculate.event != x.xcirculate.window)) {
    Restacked = true;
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
  // Under a Wayland compositor's Xwayland (its outputs are named XWAYLAND0,
  // XWAYLAND1, ...) the compositor places X windows itself, on the output it
  // chooses: a cover meant for another monitor would land on ours, over the
  // picture. None is made there, and no window moved.
  for (int i = 0; resources != nullptr && i < resources->noutput; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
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

void PlaceWindow(SDL_Window* window, const SDL_Rect& area) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.w),
                    static_cast<unsigned>(area.h));
  XFlush(display);
}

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

void WatchMonitors(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  int errorBase = 0;
  if (!X11Of(window, display, xwindow) ||
      !XRRQueryExtension(display, &RandrEventBase, &errorBase)) {
    RandrEventBase = -1;
    return;
  }
  // SDL asks for output changes only (monitors plugged in); a mode switched by
  // another client shows as a change of the screen and of a CRTC.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  // Windows mapped or restacked at the top level: added to what SDL asks.
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  RootMask = root.your_event_mask;
  XSelectInput(display, DefaultRootWindow(display), RootMask | SubstructureNotifyMask);
  SDL_SetEventFilter(NoteScreenChanges, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  Changed = false;
  Restacked = false;
}

bool StackingChanged() {
  if (!Restacked) return false;
  Restacked = false;
  return true;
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
  Restacked = false;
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
    SDL_Window* cover =
        SDL_CreateWindow("", area.x, area.y, area.w, area.h,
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
  for (SDL_Window* cover : windows_) DestroySdlWindow(cover);
  windows_.clear();
  areas_.clear();
}

// As screen savers on X do, ours go back on top whenever another window shows
// above them. A window manager asked to raise a window it manages keeps it
// below the windows it does not manage (pop-ups, notifications, a program
// raising its own window again and again): those are put below ours
// directly. Unmapped windows above ours (a window manager's own markers) are
// left where they are.
bool TMonitorCovers::KeepOnTop(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  std::vector<Window> ours;  // raised in this order: the picture's window last, on top
  for (SDL_Window* cover : windows_) {
    if (X11Of(cover, display, xwindow)) ours.push_back(TopLevel(display, xwindow));
  }
  if (!X11Of(window, display, xwindow)) return false;
  ours.push_back(TopLevel(display, xwindow));
  ours.erase(std::remove(ours.begin(), ours.end(), Window{None}), ours.end());
  Window root = None;
  Window parent = None;
  Window* stack = nullptr;  // bottom to top
  unsigned count = 0;
  if (ours.empty() ||
      XQueryTree(display, DefaultRootWindow(display), &root, &parent, &stack, &count) == 0) {
    return false;
  }
  const auto isOurs = [&ours](Window w) {
    return std::find(ours.begin(), ours.end(), w) != ours.end();
  };
  std::size_t lowest = 0;
  while (lowest < count && !isOurs(stack[lowest])) ++lowest;
  bool covered = false;
  for (std::size_t i = lowest + 1; i < count; ++i) {
    XWindowAttributes attributes{};
    if (isOurs(stack[i]) || XGetWindowAttributes(display, stack[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    covered = true;
    if (attributes.override_redirect) {
      XWindowChanges below{};
      below.sibling = stack[lowest];
      below.stack_mode = Below;
      XConfigureWindow(display, stack[i], CWSibling | CWStackMode, &below);
    }
  }
  if (stack != nullptr) XFree(stack);
  if (!covered) return false;
  for (const Window top : ours) XRaiseWindow(display, top);
  XFlush(display);
  return true;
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
