// TServerSaver: the X server's own screen saver, kept from blanking the
// monitors or showing over the saver while it covers the screen.
//
// The server's saver turns on after its idle time (`xset s`) whoever started
// us: zorvane-idle and xss-lock start us just as it does. Left alone it blanks
// the monitors (on most drivers by powering them down) or maps its own window.
// MIT-SCREEN-SAVER lets one client per screen stand in for it: the server then
// maps that client's window instead, reports the saver on, and keeps the
// user's DPMS power saving on its own time. We stand in with a window of no
// size to speak of that takes no input; one already on is switched over to
// ours. Another program that stands in already (a screen-saver daemon) keeps
// its place.
//
//   TServerSaver saver(display);   taking the screen
//   ~TServerSaver                  giving it back: the server's own again
//                                  (also when the connection just closes)
#pragma once

#include <X11/Xlib.h>

class TServerSaver {
 public:
  explicit TServerSaver(Display* display);
  ~TServerSaver();
  TServerSaver(const TServerSaver&) = delete;
  TServerSaver& operator=(const TServerSaver&) = delete;

 private:
  Display* display_;
  bool standingIn_ = false;
};
