// frame-counter: counts the frames a window shows, from outside, with the X
// DAMAGE extension: one DamageNotify for each put into the window, the damage
// subtracted after each so the next put reports again.
//
//   frame-counter WINDOW SECONDS   prints "FRAMES SECONDS" (the time really counted)
//
// WINDOW is an X window id, decimal or 0x hex. Exit status 2 on bad usage, 1 when
// the display, the extension or the window is not there.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
int WindowError(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "frame-counter: X error %d (the window is gone?)\n", error->error_code);
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long window = argc == 3 ? std::strtoul(argv[1], &end, 0) : 0;
  const double seconds = argc == 3 ? std::atof(argv[2]) : 0;
  if (argc != 3 || *end != '\0' || window == 0 || seconds <= 0) {
    std::fprintf(stderr, "usage: frame-counter WINDOW SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int eventBase = 0;
  int errorBase = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "frame-counter: no display, or no DAMAGE extension on it\n");
    return 1;
  }
  XSetErrorHandler(WindowError);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  // A new damage object reports the window once as it already is: not a frame.
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  XDamageSubtract(display, damage, None, None);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto until =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long frames = 0;
  for (auto now = start; now < until; now = Clock::now()) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == eventBase + XDamageNotify) {
        ++frames;
        XDamageSubtract(display, damage, None, None);
      }
    }
    XFlush(display);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left));
  }
  const double counted = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%ld %.3f\n", frames, counted);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
