// The X server's own screen saver: its timer is what `xset s` sets and what
// `xdg-screensaver suspend` and video players (XScreenSaverSuspend) hold back,
// and MIT-SCREEN-SAVER reports each time it turns on and off. The timer is kept
// at our timeout while we run and put back as we last found it when we end; a
// timer switched off (`xset s off`) stays off: that is how X says "stay awake".
// Switched on again (`xset s on` sets the server's default time), it is set to
// ours at the next look; no event tells of such changes, so we look every few
// seconds.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>

#include "idle/IdleSource.h"

namespace {

// Xlib ends the program when the server goes; it says so first, in our words.
int ServerGone(Display* /*display*/) {
  std::fputs("zorvane-idle: lost the connection to the X server\n", stderr);
  std::exit(1);
}

class TX11Idle final : public TIdleSource {
 public:
  explicit TX11Idle(Display* display) : display_(display) {}
  ~TX11Idle() override;
  TX11Idle(const TX11Idle&) = delete;
  TX11Idle& operator=(const TX11Idle&) = delete;

  bool Start(int timeoutMs, std::string& tried);
  const char* Name() const override { return "MIT-SCREEN-SAVER (X11)"; }
  int Fd() const override { return ConnectionNumber(display_); }
  void Read(const std::function<void(bool idle)>& news) override;
  int CheckEveryMs() const override { return kCheckEveryMs; }
  void Check() override;

 private:
  static constexpr int kCheckEveryMs = 5000;
  Display* display_;
  int eventBase_ = 0;
  int timeout_ = 0;  // the server's settings as we found them, in seconds
  int interval_ = 0;
  int blanking_ = 0;
  int exposures_ = 0;
  int ours_ = 0;  // our timeout, in seconds
};

TX11Idle::~TX11Idle() {
  // Put back only what is still ours: someone may have changed it since.
  int timeout = 0;
  int interval = 0;
  int blanking = 0;
  int exposures = 0;
  XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
  if (timeout_ != 0 && timeout == ours_) {
    XSetScreenSaver(display_, timeout_, interval, blanking, exposures);
  }
  XCloseDisplay(display_);
}

bool TX11Idle::Start(int timeoutMs, std::string& tried) {
  int errorBase = 0;
  if (XScreenSaverQueryExtension(display_, &eventBase_, &errorBase) == 0) {
    tried += "  X11: the server has no MIT-SCREEN-SAVER extension\n";
    return false;
  }
  XSetIOErrorHandler(ServerGone);
  ours_ = (timeoutMs + 999) / 1000;
  Check();
  for (int screen = 0; screen < ScreenCount(display_); ++screen) {
    XScreenSaverSelectInput(display_, RootWindow(display_, screen), ScreenSaverNotifyMask);
  }
  XSync(display_, False);
  return true;
}

void TX11Idle::Check() {
  int timeout = 0;
  XGetScreenSaver(display_, &timeout, &interval_, &blanking_, &exposures_);
  if (timeout == 0 || timeout == ours_) return;
  timeout_ = timeout;  // what we put back at the end
  XSetScreenSaver(display_, ours_, interval_, blanking_, exposures_);
  XFlush(display_);
}

void TX11Idle::Read(const std::function<void(bool idle)>& news) {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != eventBase_ + ScreenSaverNotify) continue;
    const auto& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    if (notice.state == ScreenSaverOn) news(true);
    if (notice.state == ScreenSaverOff) news(false);
  }
}

}  // namespace

std::unique_ptr<TIdleSource> OpenX11Idle(int timeoutMs, std::string& tried) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    tried += "  X11: no X display to connect to\n";
    return nullptr;
  }
  auto idle = std::make_unique<TX11Idle>(display);
  if (!idle->Start(timeoutMs, tried)) return nullptr;
  return idle;
}
