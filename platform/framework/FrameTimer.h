// TDXTimer: the frame timer. It ticks from the application's idle processing.
//
// Tick rule, over a 32-bit millisecond clock with differences taken modulo 2^32:
//   - on each idle pass while started and allowed to run, read the clock;
//   - if (now - reference) < Interval, nothing happens;
//   - otherwise LagCount := max(1, (now - reference) / Interval), then
//     reference := now (lost time is never made up), and OnTimer runs once.
// With ActiveOnly set the timer pauses while the application is inactive and
// takes a fresh reference time when it becomes active again.
//
// Between ticks the loop does not spin: Idle() says how long until the next tick
// is due, and the application waits for an event at most that long. A frame
// still runs at the first pass at or after its due time, so the schedule is the
// same as with polling while the processor is left idle.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/Clock.h"
#include "platform/framework/Application.h"

class TDXTimer : public TObject, public TIdleClient {
 public:
  // sender, LagCount (frames' worth of time since the last tick, at least 1).
  using TimerEvent = std::function<void(TObject* sender, int lagCount)>;

  explicit TDXTimer(MillisecondClock clock = SystemMilliseconds);
  ~TDXTimer() override;
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;

  int Interval = 1000;  // milliseconds, at least 1
  bool ActiveOnly = true;
  TimerEvent OnTimer;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // TIdleClient: runs at most one tick; returns the milliseconds until the next
  // tick is due, or -1 while the timer is not ticking.
  int Idle() override;
  void ActiveChanged(bool active) override;

 private:
  bool Ticking() const { return enabled_ && (active_ || !ActiveOnly); }

  MillisecondClock clock_;
  bool enabled_ = false;
  bool active_;
  std::uint32_t reference_ = 0;
};
