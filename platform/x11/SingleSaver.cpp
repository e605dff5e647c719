#include "platform/SingleSaver.h"

#include <X11/Xlib.h>

#include <string>

namespace {
// Open for the life of the process: the selection is held by this connection.
Display* Holder = nullptr;
}  // namespace

bool ClaimDisplaySelection(const char* name) {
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
