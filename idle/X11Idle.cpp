// The X server's own screen saver: its timer is what `xset s` sets and what
// `xdg-screensaver suspend` and video players (XScreenSaverSuspend) hold back,
// and MIT-SCREEN-SAVER reports each time it turns on and off. The timer is kept
// at our timeout while we run and put back as we last found it when we end; a
// timer switched off (`xset s off`) stays off: that is how X says "stay awake".
// Switched on again (`xset s on` sets the server's default time), it is set to
// ours at the next look; no event tells of such changes, so we look every few
// seconds.
//
// The user's own time is also written on the root window, beside ours, for as
// long as ours is set: a launcher that could not put it back (killed, crashed,
// its session gone) leaves it there, and the next one finds the user's time
// there instead of taking ours for it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "idle/IdleSource.h"

namespace {

// The protocol's field is a signed 16-bit count of seconds.
constexpr int kLongestServerTimeout = 32767;
constexpr const char* kSavedTimeout = "_ZORVANE_IDLE_USER_TIMEOUT";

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
  bool IdleNow() override;
  // A round trip (a look, a query) reads what came before its reply.
  bool Pending() override { return XQLength(display_) > 0; }
  void Suspend(bool suspended) override {
    XScreenSaverSuspend(display_, suspended ? True : False);
    XFlush(display_);
  }
  void UserActivity() override {
    XResetScreenSaver(display_);
    XFlush(display_);
  }

 private:
  static constexpr int kCheckEveryMs = 5000;
  // The user's time as a launcher before us left it beside its own, or 0.
  int UsersTimeLeftBehind(int current);
  void LeaveUsersTime(bool set);

  Display* display_;
  Atom saved_ = None;
  int eventBase_ = 0;
  int timeout_ = 0;  // the server's settings as we found them, in seconds
  int interval_ = 0;
  int blanking_ = 0;
  int exposures_ = 0;
  int ours_ = 0;  // our timeout, in seconds
};

TX11Idle::~TX11Idle() {
  if (display_ == nullptr) return;
  // Put back only what is still ours: someone may have changed it since.
  int timeout = 0;
  int interval = 0;
  int blanking = 0;
  int exposures = 0;
  XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
  if (timeout_ != 0 && timeout == ours_) {
    XSetScreenSaver(display_, timeout_, interval, blanking, exposures);
  }
  if (saved_ != None) LeaveUsersTime(false);
  XCloseDisplay(display_);
}

int TX11Idle::UsersTimeLeftBehind(int current) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  int users = 0;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), saved_, 0, 2, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 2) {
    const auto* values = reinterpret_cast<const long*>(data);
    // Theirs is still set: the time beside it is the user's.
    if (values[1] == current && values[0] > 0 && values[0] <= kLongestServerTimeout) {
      users = static_cast<int>(values[0]);
    }
  }
  if (data != nullptr) XFree(data);
  return users;
}

void TX11Idle::LeaveUsersTime(bool set) {
  const Window root = DefaultRootWindow(display_);
  if (set) {
    const long values[2] = {timeout_, ours_};
    XChangeProperty(display_, root, saved_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 2);
  } else {
    XDeleteProperty(display_, root, saved_);
  }
}

bool TX11Idle::Start(int timeoutMs, std::string& tried) {
  int errorBase = 0;
  if (XScreenSaverQueryExtension(display_, &eventBase_, &errorBase) == 0) {
    tried += "  X11: the server has no MIT-SCREEN-SAVER extension\n";
    return false;
  }
  ours_ = (timeoutMs + 999) / 1000;
  if (ours_ > kLongestServerTimeout) {
    XCloseDisplay(display_);
    display_ = nullptr;
    throw ETimeoutTooLong("--timeout on X11 is at most " + std::to_string(kLongestServerTimeout) +
                          " seconds (what the X server's timer holds), not " +
                          std::to_string(ours_));
  }
  XSetIOErrorHandler(ServerGone);
  saved_ = XInternAtom(display_, kSavedTimeout, False);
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
  if (timeout == 0 || (timeout == ours_ && timeout_ != 0)) return;
  // Set by a launcher that could not put the user's back: theirs is beside it.
  const int leftBehind = UsersTimeLeftBehind(timeout);
  if (timeout == ours_ && leftBehind == 0) return;    // the user's own time is ours
  timeout_ = leftBehind != 0 ? leftBehind : timeout;  // what we put back at the end
  // Written before ours is set: whatever ends us from here, it is found.
  LeaveUsersTime(true);
  if (timeout != ours_) XSetScreenSaver(display_, ours_, interval_, blanking_, exposures_);
  XFlush(display_);
}

// The server's saver is on until input turns it off.
bool TX11Idle::IdleNow() {
  XScreenSaverInfo info{};
  if (XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info) == 0) return true;
  return info.state == ScreenSaverOn;
}

void TX11Idle::Read(const std::function<void(bool idle)>& news) {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != eventBase_ + ScreenSaverNotify) continue;
    const auto& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    // Forced by a client, not by the user's idleness or input: a saver that
    // stood in for the server's and ended without input (killed) hands the
    // server its own back that way, an idle period that has not ended.
    if (notice.forced != 0) continue;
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
