#include "platform/display/x11/ServerSaver.h"

#include <X11/extensions/scrnsaver.h>

namespace {

bool Refused = false;

int NoteRefusal(Display* /*display*/, XErrorEvent* /*error*/) {
  Refused = true;
  return 0;
}

}  // namespace

TServerSaver::TServerSaver(Display* display) : display_(display) {
  int eventBase = 0;
  int errorBase = 0;
  if (display_ == nullptr || XScreenSaverQueryExtension(display_, &eventBase, &errorBase) == 0) {
    return;
  }
  const Window root = DefaultRootWindow(display_);
  // Out of sight and out of the window manager's hands.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XSync(display_, False);
  Refused = false;
  const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  XScreenSaverSetAttributes(display_, root, -1, -1, 1, 1, 0, 0, InputOnly,
                            static_cast<Visual*>(CopyFromParent), CWOverrideRedirect, &attributes);
  XSync(display_, False);
  XSetErrorHandler(previous);
  standingIn_ = !Refused;
  if (!standingIn_) return;
  // On already (it is what started us): ours from now, with no input taken
  // for the user's and so no change to their idle time.
  XScreenSaverInfo info{};
  if (XScreenSaverQueryInfo(display_, root, &info) != 0 && info.state == ScreenSaverOn) {
    XForceScreenSaver(display_, ScreenSaverActive);
  }
  XFlush(display_);
}

// Input has turned the server's saver off by now if the user woke us; if they
// did not (a signal, a crash), the server's own takes over, as it would have.
TServerSaver::~TServerSaver() {
  if (!standingIn_) return;
  XScreenSaverUnsetAttributes(display_, DefaultRootWindow(display_));
  XFlush(display_);
}
