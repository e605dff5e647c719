#include "platform/display/x11/Covers.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/display/x11/X11Window.h"

namespace {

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

}  // namespace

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
    // Exactly over the monitor, and out of any window manager's hands (as
    // screen savers' windows on X are): not full screen through SDL, which
    // would set the mode of whichever display it takes the window to be on,
    // ours among them when it does not list that monitor (one just plugged
    // in, one lit but reported disconnected).
    SDL_Window* cover =
        SDL_CreateWindow("", area.x, area.y, area.w, area.h,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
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
      XSetWindowAttributes unmanaged{};
      unmanaged.override_redirect = True;
      XChangeWindowAttributes(display, xwindow, CWOverrideRedirect, &unmanaged);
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
