// org.freedesktop.ScreenSaver on the session bus, where no other program
// serves it: what browsers and video players (and the desktop portal's
// Inhibit) ask to keep the screen on while a film plays. GNOME and KDE serve
// it themselves; on other desktops nobody does, and a player that only knows
// this call would get an error and the saver would start over its film.
//
//   auto service = TScreenSaverService::Open(verbose);  // nullptr: not served here
//   poll(service->Fd()) ... service->Process();
//   service->Inhibited();       // any inhibition held
//   service->SetActive(true);   // the saver started: ActiveChanged(true)
//
// The name is asked for without queueing: a desktop that has it keeps it.
// Both object paths desktops serve (/org/freedesktop/ScreenSaver and the older
// /ScreenSaver) answer. An inhibition goes with the connection that asked for it.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "idle/Inhibitions.h"

class TScreenSaverService {
 public:
  static std::unique_ptr<TScreenSaverService> Open(bool verbose);
  ~TScreenSaverService();
  TScreenSaverService(const TScreenSaverService&) = delete;
  TScreenSaverService& operator=(const TScreenSaverService&) = delete;

  int Fd() const { return sd_bus_get_fd(bus_); }
  // Handles every request and notice that came. False when the bus went away
  // (the service ends; the saver goes on being started on idleness).
  bool Process();
  // Something read already waits to be handled.
  bool Pending();
  bool Inhibited() const { return held_.Any(); }
  void SetActive(bool active);

  // Called as the first inhibition comes and the last goes.
  std::function<void(bool inhibited)> OnInhibitedChanged;
  // SimulateUserActivity: counts as the user's input.
  std::function<void()> OnUserActivity;
  // GetSessionIdleTime's answer, in seconds.
  std::function<std::uint32_t()> IdleSeconds;

 private:
  TScreenSaverService(sd_bus* bus, bool verbose) : bus_(bus), verbose_(verbose) {}
  void Changed(bool wasInhibited);

  static int Inhibit(sd_bus_message* message, void* self, sd_bus_error* error);
  static int UnInhibit(sd_bus_message* message, void* self, sd_bus_error* error);
  static int SimulateUserActivity(sd_bus_message* message, void* self, sd_bus_error* error);
  static int GetActive(sd_bus_message* message, void* self, sd_bus_error* error);
  static int GetActiveTime(sd_bus_message* message, void* self, sd_bus_error* error);
  static int GetSessionIdleTime(sd_bus_message* message, void* self, sd_bus_error* error);
  static int OwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);

  sd_bus* bus_;
  bool verbose_;
  sd_bus_slot* objects_[2] = {nullptr, nullptr};
  sd_bus_slot* owners_ = nullptr;
  TInhibitions held_;
  bool active_ = false;
  std::uint64_t activeSince_ = 0;  // CLOCK_MONOTONIC, microseconds
};
