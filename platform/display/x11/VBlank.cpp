#include "platform/display/VBlank.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <time.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/display/x11/X11Window.h"

struct TVBlankClock::TImpl {
  explicit TImpl(SDL_Window* window);
  ~TImpl();
  void Unpaced(const char* why);
  void LostConnection();
  void WaitForNext();
  void Request();
  // True once the completion of `serial` arrived, within timeoutMs (0: only
  // what is already here).
  bool Await(std::uint32_t serial, int timeoutMs);
  void Learn(std::uint64_t ust, std::uint64_t msc);
  void SleepToPredictedBlank();

  void* display_ = nullptr;  // SDL's Xlib connection to the same server
  xcb_connection_t* connection_ = nullptr;
  xcb_special_event* events_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t eventId_ = 0;
  std::uint32_t serial_ = 0;
  std::uint32_t pending_ = 0;  // the request whose completion marks the coming blank

  // Asking the server for every blank costs it a wake-up a frame of its own,
  // which is as much as putting the changed part of a frame. The blanks come
  // at a steady rate, so between answers they are foretold from the last
  // answer and the rate measured between two, and the server is asked again
  // once every kFramesForetold frames, which keeps the phase and rate true.
  static constexpr int kFramesForetold = 60;
  std::uint64_t syncUst_ = 0;   // the last answer: when (monotonic clock, us) ...
  std::uint64_t syncMsc_ = 0;   // ... and which blank
  std::uint64_t periodUs_ = 0;  // 0: not known, every blank is asked for
  int foretold_ = 0;            // frames since the last answer
};

TVBlankClock::TVBlankClock(SDL_Window* window) : impl_(std::make_unique<TImpl>(window)) {}
TVBlankClock::~TVBlankClock() = default;
void TVBlankClock::WaitForNext() { impl_->WaitForNext(); }

TVBlankClock::TImpl::TImpl(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = None;
  if (!X11Of(window, display, xwindow)) return;
  window_ = static_cast<std::uint32_t>(xwindow);
  display_ = display;
  connection_ = xcb_connect(XDisplayString(display), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    Unpaced("cannot open a second connection to the display");
    return;
  }
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection_, &xcb_present_id);
  if (present == nullptr || present->present == 0) {
    Unpaced("the X server has no Present extension");
    return;
  }
  // The server answers events only to a client that said which version it speaks.
  std::free(xcb_present_query_version_reply(connection_,
                                            xcb_present_query_version(connection_, 1, 0), nullptr));
  eventId_ = xcb_generate_id(connection_);
  xcb_generic_error_t* error = xcb_request_check(
      connection_, xcb_present_select_input_checked(connection_, eventId_, window_,
                                                    XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY));
  if (error != nullptr) {
    std::free(error);
    Unpaced("the Present extension refused the window");
    return;
  }
  events_ = xcb_register_for_special_xge(connection_, &xcb_present_id, eventId_, nullptr);
  if (events_ == nullptr) {
    Unpaced("cannot listen for Present events");
    return;
  }
  // The coming blank is asked for now, as the display is taken: the first
  // frame is drawn while the server counts towards it, and waits only for
  // what is left of it (or, drawn too late for it, for the next).
  Request();
}

TVBlankClock::TImpl::~TImpl() {
  if (connection_ == nullptr) return;
  if (events_ != nullptr) xcb_unregister_for_special_event(connection_, events_);
  xcb_disconnect(connection_);
}

void TVBlankClock::TImpl::Unpaced(const char* why) {
  std::fprintf(stderr, "zorvane: %s: frames are presented without waiting for the vertical blank\n",
               why);
  if (events_ != nullptr) xcb_unregister_for_special_event(connection_, events_);
  events_ = nullptr;
  if (connection_ != nullptr) xcb_disconnect(connection_);
  connection_ = nullptr;
}

// Mostly the server itself has gone: asking SDL's connection finds out, and its
// lost-connection handler ends the program with its own one line.
void TVBlankClock::TImpl::LostConnection() {
  if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
  Unpaced("lost the second connection to the display");
}

void TVBlankClock::TImpl::WaitForNext() {
  if (events_ == nullptr) return;
  if (periodUs_ != 0 && foretold_ < kFramesForetold) {
    SleepToPredictedBlank();
    // The frame before the next answer asks now, so that the request reaches
    // the server together with this frame's put.
    if (++foretold_ == kFramesForetold) Request();
    return;
  }
  // The request made after the last blank normally still waits for the coming
  // one; if its answer is already here, that blank has passed: ask again.
  if (pending_ == 0 || Await(pending_, 0)) Request();
  // A server that does not answer in time (Xwayland with the window out of
  // sight answers slowly) is asked for every blank again until it does.
  if (events_ != nullptr && !Await(pending_, TVBlankClock::kMaxWaitMs)) periodUs_ = 0;
  foretold_ = 0;
  // Until the rate is known, ask for the blank after this one now: the request
  // reaches the server together with the frame's put, which saves the server a
  // wake-up a frame.
  if (events_ != nullptr && periodUs_ == 0) Request();
}

namespace {
std::uint64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}
}  // namespace

// The rate is measured between two answers half a second or more apart, and
// believed only where the server's clock is our monotonic one (it is on Xorg
// and Xwayland) and the rate is a display's (20 to 250 a second).
void TVBlankClock::TImpl::Learn(std::uint64_t ust, std::uint64_t msc) {
  const std::uint64_t now = MonotonicUs();
  const bool ourClock = ust <= now + 1000 && now - ust < 1000000;
  if (!ourClock) {
    syncUst_ = syncMsc_ = periodUs_ = 0;
    return;
  }
  if (syncUst_ != 0 && msc > syncMsc_ && ust > syncUst_) {
    const std::uint64_t blanks = msc - syncMsc_;
    const std::uint64_t period = (ust - syncUst_) / blanks;
    if (periodUs_ != 0 || ust - syncUst_ >= 500000) {
      periodUs_ = period >= 4000 && period <= 50000 ? period : 0;
    } else {
      return;  // keep the first answer until the span is long enough
    }
  } else if (syncUst_ != 0) {
    periodUs_ = 0;  // the blanks went backwards: start again
  }
  syncUst_ = ust;
  syncMsc_ = msc;
}

// Sleeps to the first foretold blank still ahead, as a request would wait for
// the next blank after a frame that came late.
void TVBlankClock::TImpl::SleepToPredictedBlank() {
  const std::uint64_t now = MonotonicUs();
  const std::uint64_t ahead = now >= syncUst_ ? (now - syncUst_) / periodUs_ + 1 : 1;
  const std::uint64_t target = syncUst_ + ahead * periodUs_;
  timespec until{static_cast<time_t>(target / 1000000), static_cast<long>(target % 1000000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void TVBlankClock::TImpl::Request() {
  pending_ = ++serial_;
  // Divisor 1 with a target already passed: complete at the next blank.
  xcb_present_notify_msc(connection_, window_, pending_, 0, 1, 0);
  if (xcb_flush(connection_) <= 0) LostConnection();
}

bool TVBlankClock::TImpl::Await(std::uint32_t serial, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool arrived = false;
  while (!arrived) {
    // Reads what the server has sent, without blocking.
    while (xcb_generic_event_t* event = xcb_poll_for_special_event(connection_, events_)) {
      const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
      // An older serial is the late answer to a wait that timed out.
      if (complete->event_type == XCB_PRESENT_COMPLETE_NOTIFY && complete->serial == serial) {
        arrived = true;
        Learn(complete->ust, complete->msc);
      }
      std::free(event);
    }
    if (arrived) break;
    if (xcb_connection_has_error(connection_) != 0) {
      LostConnection();
      return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;  // the server is late: present now rather than stall
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left));
  }
  // Errors and other events on this connection are of no use to us; reading
  // them keeps its queue from growing.
  while (xcb_generic_event_t* other = xcb_poll_for_queued_event(connection_)) std::free(other);
  return arrived;
}
