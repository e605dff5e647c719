/*
 * Turns the application's idle passes into timer ticks. The timer is registered as an idle client
 * for its whole life, and while it is not ticking its passes return -1. SetEnabled and
 * ActiveChanged take a fresh reference time when they start it ticking, so the pause before is not
 * counted as lag.
 */
#include "platform/framework/FrameTimer.h"

#include <algorithm>
#include <cassert>

TDXTimer::TDXTimer(MillisecondClock clock)
    : clock_(std::move(clock)), active_(Application.Active()) {
  Application.AddIdleClient(this);
}

TDXTimer::~TDXTimer() { Application.RemoveIdleClient(this); }

void TDXTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (Ticking()) reference_ = clock_();
}

int TDXTimer::Idle() {
  if (!Ticking()) return -1;
  assert(Interval >= 1 && "a timer interval is at least one millisecond");
  const std::uint32_t now = clock_();
  const std::uint32_t elapsed = now - reference_;  // modulo 2^32 by design
  const auto interval = static_cast<std::uint32_t>(Interval);
  if (elapsed < interval) return static_cast<int>(interval - elapsed);
  // Moved before OnTimer runs, so an exception from the handler does not get the same time counted
  // again.
  reference_ = now;
  // With Interval 40 and 130 ms elapsed, lagCount is 3 and the odd 10 ms are dropped.
  const int lagCount = static_cast<int>(std::max<std::uint32_t>(1, elapsed / interval));
  if (OnTimer) OnTimer(this, lagCount);
  // The tick itself took time; the next one is due a full interval after `now`.
  const std::uint32_t spent = clock_() - now;
  return spent >= interval ? 0 : static_cast<int>(interval - spent);
}

void TDXTimer::ActiveChanged(bool active) {
  const bool wasTicking = Ticking();
  active_ = active;
  if (!wasTicking && Ticking()) reference_ = clock_();
}
