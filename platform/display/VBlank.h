// TVBlankClock: waits for the start of the next vertical blank of a window's
// display.
//
//   TVBlankClock clock(window);
//   clock.WaitForNext();
//
// On X11 (display/x11/VBlank.cpp): PresentNotifyMSC (divisor 1), then its
// CompleteNotify, on a connection of its own to the window's display; once the
// rate is known, the blanks between answers are foretold by the monotonic
// clock, and the server is asked once every 60 frames. The Present events arrive on
// a connection of our own, so SDL's event pump never sees (or swallows) them. Where the server has
// no Present extension, or the connection cannot be made, WaitForNext() returns at once and one
// line on stderr says that frames go out unpaced. A window of another video driver than X11 (the
// tests' offscreen one) has no blank to wait for, and nothing is said. A wait never blocks for more
// than kMaxWaitMs: a server that stops answering slows the frames down, it never stalls them.
//
// On Windows (display/windows/VBlank.cpp): the system's own wait for the blank where it
// really waits; a timer at the mode's refresh rate where it does not (see there).
#pragma once

#include <memory>

struct SDL_Window;

class TVBlankClock {
 public:
  explicit TVBlankClock(SDL_Window* window);
  ~TVBlankClock();
  TVBlankClock(const TVBlankClock&) = delete;
  TVBlankClock& operator=(const TVBlankClock&) = delete;

  void WaitForNext();

  static constexpr int kMaxWaitMs = 100;  // six blanks at 60 Hz; ten at 100 Hz

 private:
  struct TImpl;  // one a system
  std::unique_ptr<TImpl> impl_;
};
