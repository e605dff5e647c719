// TVBlankClock: waits for the start of the next vertical blank of an X window,
// as the X server's Present extension counts them.
//
//   TVBlankClock clock(window);   // a connection of its own to the window's display
//   clock.WaitForNext();          // PresentNotifyMSC (divisor 1), then its CompleteNotify
//
// The Present events arrive on a connection of our own, so SDL's event pump
// never sees (or swallows) them. Where the server has no Present extension, or
// the connection cannot be made, WaitForNext() returns at once and one line on
// stderr says that frames go out unpaced. A window of another video driver than
// X11 (the tests' offscreen one) has no blank to wait for, and nothing is said. A wait never blocks
// for more than kMaxWaitMs: a server that stops answering slows the frames down, it never stalls
// them.
#pragma once

#include <cstdint>

struct SDL_Window;
struct xcb_connection_t;
struct xcb_special_event;

class TVBlankClock {
 public:
  explicit TVBlankClock(SDL_Window* window);
  ~TVBlankClock();
  TVBlankClock(const TVBlankClock&) = delete;
  TVBlankClock& operator=(const TVBlankClock&) = delete;

  // True when WaitForNext() really waits for the server's vertical blank.
  bool Paced() const { return events_ != nullptr; }
  void WaitForNext();

  static constexpr int kMaxWaitMs = 100;  // six blanks at 60 Hz; ten at 100 Hz

 private:
  void Unpaced(const char* why);
  void LostConnection();
  void Request();
  // True once the completion of `serial` arrived, within timeoutMs (0: only
  // what is already here).
  bool Await(std::uint32_t serial, int timeoutMs);

  void* display_ = nullptr;  // SDL's Xlib connection to the same server
  xcb_connection_t* connection_ = nullptr;
  xcb_special_event* events_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t eventId_ = 0;
  std::uint32_t serial_ = 0;
  std::uint32_t pending_ = 0;  // the request whose completion marks the coming blank
};
