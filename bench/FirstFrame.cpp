// first-frame: how long a program takes from its start to its first picture on
// an X display, and what memory it holds then, measured from outside.
//
//   first-frame SECONDS COMMAND [ARGUMENT...]
//
// Starts COMMAND and watches every window made on the root (X DAMAGE). The first
// picture is the first put into one of them that leaves at least three colours
// in it: a clear, a mode switch's blank or a window's background has one, any
// frame of an animation over a grid has more. Then prints
//   "MILLISECONDS RSS_KB"
// (from just before the start; its resident memory then, from /proc), ends the
// program with SIGTERM and waits for it. Exit status 1 when no picture came
// within SECONDS or the program ended first, 2 on bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

// A window may go between its notice and our look at it; that is no fault.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// At least three colours, looked at on every fourth pixel of every fourth row.
bool ShowsAPicture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::set<unsigned long> colours;
  for (int y = 0; y < image->height && colours.size() < 3; y += 4) {
    for (int x = 0; x < image->width && colours.size() < 3; x += 4) {
      colours.insert(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return colours.size() >= 3;
}

int Finish(pid_t pid, int status) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc >= 3 ? std::atof(argv[1]) : 0;
  if (argc < 3 || seconds <= 0) {
    std::fprintf(stderr, "usage: first-frame SECONDS COMMAND [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0;
  int damageError = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first-frame: no X display with the DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "first-frame: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  const Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  pollfd watched{ConnectionNumber(display), POLLIN, 0};
  while (Clock::now() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "first-frame: %s ended before its first picture\n", argv[2]);
      return 1;
    }
    if (XPending(display) == 0) {
      poll(&watched, 1, 10);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify) {
      XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (event.type == damageEvent + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      XDamageSubtract(display, damage.damage, None, None);
      if (ShowsAPicture(display, damage.drawable)) {
        const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start);
        std::printf("%.1f %ld\n", elapsed.count(), ResidentKb(pid));
        return Finish(pid, 0);
      }
    }
  }
  std::fprintf(stderr, "first-frame: no picture from %s within %g s\n", argv[2], seconds);
  return Finish(pid, 1);
}
