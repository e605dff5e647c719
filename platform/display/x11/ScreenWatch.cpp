#include "platform/display/x11/ScreenWatch.h"

#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

#include <utility>

#include "platform/display/x11/X11Window.h"

TScreenWatch::TScreenWatch(SDL_Window* window, std::function<void(const XEvent& event)> onEvent)
    : onEvent_(std::move(onEvent)) {
  Window xwindow = None;
  int errorBase = 0;
  if (!X11Of(window, display_, xwindow) ||
      !XRRQueryExtension(display_, &randrEventBase_, &errorBase)) {
    randrEventBase_ = -1;
    return;
  }
  const Window root = DefaultRootWindow(display_);
  // SDL asks for output changes only (monitors plugged in); a mode switched by
  // another client shows as a change of the screen and of a CRTC.
  XRRSelectInput(display_, root,
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  // Windows mapped or restacked at the top level: added to what SDL asks.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, root, &attributes);
  rootMask_ = attributes.your_event_mask;
  XSelectInput(display_, root, rootMask_ | SubstructureNotifyMask);
  SDL_SetEventFilter(Filter, this);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// The root's events as SDL asked for them. (Its XRandR selection keeps what
// was added: SDL reads those events and acts on the output changes only.)
TScreenWatch::~TScreenWatch() {
  if (randrEventBase_ < 0) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
  XSelectInput(display_, DefaultRootWindow(display_), rootMask_);
  XFlush(display_);
}

bool TScreenWatch::StackingChanged() { return std::exchange(restacked_, false); }

void TScreenWatch::MonitorsRead() {
  if (display_ != nullptr) readAt_ = NextRequest(display_);
  changed_ = false;
}

bool TScreenWatch::MonitorsChanged() { return std::exchange(changed_, false); }

// Of the X events, only the screen's configuration changes, windows coming up
// on top, the pointer's crossings and what the owner wants to see (a focus
// lost, for the input's hold) matter here, and none of them needs to reach
// the queue. At a crossing SDL makes up a move to the place the crossing
// names, which may be far from the last move it saw (a window or grab came or
// went, a monitor's change put the pointer there, a compositor first gives
// Xwayland its pointer): marked as no distance moved, it is taken as where
// the pointer is.
int TScreenWatch::Filter(void* self, SDL_Event* event) {
  auto* watch = static_cast<TScreenWatch*>(self);
  if (event->type == SDL_MOUSEMOTION && watch->crossing_) {
    event->motion.xrel = 0;
    event->motion.yrel = 0;
  }
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = message->msg.x11.event;
  watch->crossing_ = x.type == EnterNotify || x.type == LeaveNotify;
  watch->onEvent_(x);
  const int base = watch->randrEventBase_;
  // An event names the last request of ours the server had dealt with when it
  // made it: one made before the request that read the monitors is in what
  // that read (the mode we switched to, the screen's size it left).
  if ((x.type == base + RRScreenChangeNotify || x.type == base + RRNotify) &&
      x.xany.serial >= watch->readAt_) {
    watch->changed_ = true;
  }
  // A window mapped at the top level, or restacked there: it may now lie
  // above ours. Without a window manager any window mapped lies on top; with
  // one, windows it does not manage (pop-ups, notifications, a program
  // raising its own window again and again) still can.
  if ((x.type == MapNotify && x.xmap.event != x.xmap.window) ||
      (x.type == ConfigureNotify && x.xconfigure.event != x.xconfigure.window) ||
      (x.type == CirculateNotify && x.xcirculate.event != x.xcirculate.window)) {
    watch->restacked_ = true;
  }
  return 0;
}
