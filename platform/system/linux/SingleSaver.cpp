#include "platform/system/SingleSaver.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/Backend.h"

namespace {
// Open for the life of the process: the selection is held by this connection.
Display* Holder = nullptr;

// The compositor's socket name as a file name: WAYLAND_DISPLAY may be a path,
// and only its last part names the session's socket.
std::string SocketName() {
  const char* socket = SDL_getenv("WAYLAND_DISPLAY");
  std::string name = socket != nullptr && socket[0] != '\0' ? socket : "wayland-0";
  name = name.substr(name.find_last_of('/') + 1);
  return name.empty() || name == "." || name == ".." ? "wayland-0" : name;
}

// `alone`: the lock is the only check there is (a native Wayland saver); an X
// saver has its selection besides, and says nothing of a lock it cannot take.
bool ClaimSessionLock(bool alone) {
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    if (alone) {
      std::fputs("zorvane: XDG_RUNTIME_DIR is not set: not checking for another saver\n", stderr);
    }
    return true;
  }
  const std::string path = std::string(runtime) + "/zorvane-" + SocketName() + ".lock";
  // Open for the life of the process; the lock goes with it. Never through a
  // link someone put there.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (alone) {
      std::fprintf(stderr, "zorvane: cannot open %s (%s): not checking for another saver\n",
                   path.c_str(), std::strerror(errno));
    }
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  return true;
}
}  // namespace

bool ClaimDisplaySelection(const char* name) {
  if (Backend().framesInOwnBuffers) return ClaimSessionLock(true);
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
