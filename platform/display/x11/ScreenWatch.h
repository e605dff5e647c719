// TScreenWatch: what other clients do to the screen while the saver holds it,
// read from the X events SDL reads, for as long as the watch lives.
//
//   TScreenWatch watch(window, onEvent);   taking the display
//   watch.MonitorsRead()                   just before the monitors are read:
//                                          what the server changed before then
//                                          (our own mode switch) is in what is read
//   watch.MonitorsChanged()                between frames: another client
//                                          switched a mode, or a monitor came
//                                          or went, since they were read; look again
//   watch.StackingChanged()                a window came up at the top level
//   ~TScreenWatch                          giving it back: SDL's filter and the
//                                          root window's events as they were
//
// SDL hands every X event it reads to one filter of the process's as a
// window-system event once those are switched on, and then the events it
// makes of it; the watch is that filter while it lives. It also marks the
// move SDL makes up at a pointer's crossing as no distance moved (see
// ScreenWatch.cpp).
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <functional>

class TScreenWatch {
 public:
  // `onEvent`: each X event SDL reads, before SDL acts on it.
  TScreenWatch(SDL_Window* window, std::function<void(const XEvent& event)> onEvent);
  ~TScreenWatch();
  TScreenWatch(const TScreenWatch&) = delete;
  TScreenWatch& operator=(const TScreenWatch&) = delete;

  // The next request of SDL's connection reads the monitors.
  void MonitorsRead();
  // True once after each change of the screen's configuration made after the
  // monitors were last read.
  bool MonitorsChanged();
  // True once after a window was mapped or restacked at the top level: another
  // client's may now lie above the saver's.
  bool StackingChanged();

 private:
  static int Filter(void* self, SDL_Event* event);

  std::function<void(const XEvent& event)> onEvent_;
  Display* display_ = nullptr;
  int randrEventBase_ = -1;   // -1: not watching
  long rootMask_ = 0;         // what this connection asked of the root window before
  unsigned long readAt_ = 0;  // the request that last read the monitors
  bool changed_ = false;
  bool restacked_ = false;  // a window was mapped or moved in the stacking order
  bool crossing_ = false;   // the last X event was a crossing
};
