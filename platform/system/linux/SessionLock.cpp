#include "platform/system/linux/SessionLock.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The compositor's socket name as a file name: WAYLAND_DISPLAY may be a path,
// and only its last part names the session's socket.
std::string SocketName() {
  const char* socket = SDL_getenv("WAYLAND_DISPLAY");
  std::string name = socket != nullptr && socket[0] != '\0' ? socket : "wayland-0";
  name = name.substr(name.find_last_of('/') + 1);
  return name.empty() || name == "." || name == ".." ? "wayland-0" : name;
}

}  // namespace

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
