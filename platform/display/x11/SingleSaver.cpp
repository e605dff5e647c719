#include "platform/display/x11/SingleSaver.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/system/linux/SessionLock.h"

namespace {
// Open for the life of the process: the selection is held by this connection.
Display* Holder = nullptr;

}  // namespace

bool ClaimX11Display(const char* name) {
  // On a Wayland session a saver may run natively or through Xwayland: both
  // take the session's lock, so each sees the other.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && wayland[0] != '\0' && !ClaimSessionLock(false)) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;
  const int screen = DefaultScreen(display);
  const std::string selection = std::string(name) + "_S" + std::to_string(screen);
  const Atom atom = XInternAtom(display, selection.c_str(), False);
  XSetWindowAttributes none{};
  const Window owner = XCreateWindow(display, RootWindow(display, screen), -1, -1, 1, 1, 0,
                                     CopyFromParent, InputOnly, CopyFromParent, 0, &none);
  // Two savers started together must not both find the selection free.
  XGrabServer(display);
  const bool free = XGetSelectionOwner(display, atom) == None;
  if (free) XSetSelectionOwner(display, atom, owner, CurrentTime);
  XUngrabServer(display);
  XSync(display, False);
  if (!free) {
    XCloseDisplay(display);
    return false;
  }
  Holder = display;
  return true;
}
