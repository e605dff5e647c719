/*
 * Answers D-Bus screen saver calls on a private session bus connection and turns them into a set
 * of held inhibitions. Open builds the connection, the objects and the name; after that every
 * handler runs inside Process, on the thread that calls it. Inhibit, UnInhibit and OwnerChanged
 * alter the held set and then pass the earlier state to Changed, which tells the owner only when
 * the set turns empty or stops being so. SetActive brings news the other way, from the program to
 * the bus, and leaves the state that GetActive and GetActiveTime answer from.
 */
#include "idle/ScreenSaverService.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The monotonic clock does not jump when the wall clock is set, so differences stay true. The
// seconds are widened before multiplying: 12 s and 345678900 ns give 12345678.
std::uint64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000U +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
}

TScreenSaverService* Of(void* self) { return static_cast<TScreenSaverService*>(self); }

}  // namespace

// Returns nullptr on any failure. The name is requested last, so whoever finds it on the bus also
// finds the objects and the watch on leaving callers in place.
std::unique_ptr<TScreenSaverService> TScreenSaverService::Open(bool verbose) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    if (verbose)
      std::fputs("zorvane-idle: no session bus: org.freedesktop.ScreenSaver not served\n", stderr);
    return nullptr;
  }
  // From here the service owns the bus, and each early return below closes it through the
  // destructor. The constructor is private, which rules out make_unique.
  std::unique_ptr<TScreenSaverService> service(new TScreenSaverService(bus, verbose));
  // sd-bus keeps a pointer to this table rather than a copy, so it must be static to outlive Open.
  static const sd_bus_vtable kMethods[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ss", "u", TScreenSaverService::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("UnInhibit", "u", "", TScreenSaverService::UnInhibit,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SimulateUserActivity", "", "", TScreenSaverService::SimulateUserActivity,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetActive", "", "b", TScreenSaverService::GetActive,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetActiveTime", "", "u", TScreenSaverService::GetActiveTime,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetSessionIdleTime", "", "u", TScreenSaverService::GetSessionIdleTime,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("ActiveChanged", "b", 0),
      SD_BUS_VTABLE_END};
  for (int k = 0; k < 2; ++k) {
    // The raw pointer comes back as `self` in each handler; it holds because the service stays at
    // one heap address and drops its slots before it dies.
    if (sd_bus_add_object_vtable(bus, &service->objects_[k], kPaths[k], kInterface, kMethods,
                                 service.get()) < 0) {
      std::fputs("zorvane-idle: cannot offer org.freedesktop.ScreenSaver's objects\n", stderr);
      return nullptr;
    }
  }
  // Callers that leave the bus (a player that crashed) leave no inhibition.
  if (sd_bus_match_signal(bus, &service->owners_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameOwnerChanged",
                          TScreenSaverService::OwnerChanged, service.get()) < 0) {
    std::fputs("zorvane-idle: cannot follow the session bus's callers\n", stderr);
    return nullptr;
  }
  // Never queued, never taken from the desktop that has it.
  const int asked = sd_bus_request_name(bus, kName, 0);
  // With no flags the request fails with -EEXIST when another connection owns the name, instead of
  // waiting in line for it.
  if (asked < 0) {
    if (verbose) {
      // A plain -EEXIST needs no reason added; other errors get theirs in brackets. The temporary
      // string lives until the fprintf call ends, so its c_str() stays valid there.
      std::fprintf(
          stderr, "zorvane-idle: %s is served by another program%s: left to it\n", kName,
          asked == -EEXIST ? "" : (std::string(" (") + std::strerror(-asked) + ")").c_str());
    }
    return nullptr;
  }
  if (verbose) std::fprintf(stderr, "zorvane-idle: serving %s on the session bus\n", kName);
  return service;
}

// Slots may still be null after an early return from Open, which the unref call accepts. They go
// before the bus, and closing it flushes what is still queued.
TScreenSaverService::~TScreenSaverService() {
  for (sd_bus_slot* slot : objects_) sd_bus_slot_unref(slot);
  sd_bus_slot_unref(owners_);
  sd_bus_flush_close_unref(bus_);
}

bool TScreenSaverService::Process() {
  // Each sd_bus_process call does one step of work and returns above 0 while there may be more.
  // Stopping before 0 could leave messages already read into memory, which poll on the descriptor
  // would not report.
  for (;;) {
    const int processed = sd_bus_process(bus_, nullptr);
    if (processed < 0) {
      std::fprintf(stderr, "zorvane-idle: the session bus went away (%s): %s no longer served\n",
                   std::strerror(-processed), kName);
      return false;
    }
    if (processed == 0) return true;
  }
}

bool TScreenSaverService::Pending() {
  std::uint64_t timeout = 0;
  return sd_bus_get_timeout(bus_, &timeout) > 0 && timeout == 0;  // 0: queued already
}

void TScreenSaverService::SetActive(bool active) {
  // Repeating the same state must neither restart the active time nor send a second ActiveChanged.
  if (active == active_) return;
  active_ = active;
  activeSince_ = active ? NowMicroseconds() : 0;
  for (const char* path : kPaths) {
    // Signals belong to an object path, so a listener on either path needs its own. The "b" type
    // is read from the variable arguments as an int, hence the cast.
    sd_bus_emit_signal(bus_, path, kInterface, "ActiveChanged", "b", static_cast<int>(active));
  }
}

// Takes the state from before the change. With one inhibition held, adding a second compares true
// with true and stays silent; removing the last compares true with false and reports false.
void TScreenSaverService::Changed(bool wasInhibited) {
  if (wasInhibited != held_.Any() && OnInhibitedChanged) OnInhibitedChanged(held_.Any());
}

int TScreenSaverService::Inhibit(sd_bus_message* message, void* self, sd_bus_error* error) {
  const char* application = nullptr;
  const char* reason = nullptr;
  const int read = sd_bus_message_read(message, "ss", &application, &reason);
  // sd-bus turns a negative return from a handler into an error reply to the caller.
  if (read < 0) return read;
  const char* sender = sd_bus_message_get_sender(message);
  TScreenSaverService& service = *Of(self);
  const bool was = service.held_.Any();
  const std::uint32_t cookie =
      service.held_.Add(sender != nullptr ? sender : "", application, reason);
  // Cookie 0 stands for a refusal, so it is never handed out as a valid one.
  if (cookie == 0) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED,
                             "zorvane-idle holds at most %zu inhibitions a caller",
                             TInhibitions::kMostPerCaller);
  }
  if (service.verbose_) {
    std::fprintf(stderr, "zorvane-idle: %s inhibits the saver (%s): cookie %u, caller %s\n",
                 application, reason, cookie, sender != nullptr ? sender : "?");
  }
  // The owner hears of the inhibition before the caller gets its cookie.
  service.Changed(was);
  return sd_bus_reply_method_return(message, "u", cookie);
}

int TScreenSaverService::UnInhibit(sd_bus_message* message, void* self, sd_bus_error* error) {
  std::uint32_t cookie = 0;
  const int read = sd_bus_message_read(message, "u", &cookie);
  if (read < 0) return read;
  const char* sender = sd_bus_message_get_sender(message);
  TScreenSaverService& service = *Of(self);
  const bool was = service.held_.Any();
  const TInhibitions::TInhibition* held = service.held_.Find(cookie);
  // `held` points into the set, so the application's name is copied out before Remove can drop the
  // entry; the log line below still needs it.
  const std::string application = held != nullptr ? held->application : "";
  // The sender goes along with the cookie, so knowing another caller's number is not enough to end
  // its inhibition. Both refusals return before Changed.
  switch (service.held_.Remove(sender != nullptr ? sender : "", cookie)) {
    case TInhibitions::TRemoved::Unknown:
      return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no inhibition %u", cookie);
    case TInhibitions::TRemoved::NotYours:
      return sd_bus_error_setf(error, SD_BUS_ERROR_ACCESS_DENIED,
                               "inhibition %u is another caller's", cookie);
    case TInhibitions::TRemoved::Done:
      break;
  }
  if (service.verbose_) {
    std::fprintf(stderr, "zorvane-idle: %s no longer inhibits the saver (cookie %u)\n",
                 application.c_str(), cookie);
  }
  service.Changed(was);
  return sd_bus_reply_method_return(message, "");
}

int TScreenSaverService::SimulateUserActivity(sd_bus_message* message, void* self,
                                              sd_bus_error* /*error*/) {
  TScreenSaverService& service = *Of(self);
  if (service.verbose_) std::fputs("zorvane-idle: user activity simulated\n", stderr);
  if (service.OnUserActivity) service.OnUserActivity();
  return sd_bus_reply_method_return(message, "");
}

int TScreenSaverService::GetActive(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
  return sd_bus_reply_method_return(message, "b", static_cast<int>(Of(self)->active_));
}

int TScreenSaverService::GetActiveTime(sd_bus_message* message, void* self,
                                       sd_bus_error* /*error*/) {
  const TScreenSaverService& service = *Of(self);
  // Whole seconds, rounded down: active since 5000000 and asked at 7900000 gives 2. While inactive
  // the answer is 0 and activeSince_ is not used.
  const std::uint64_t seconds =
      service.active_ ? (NowMicroseconds() - service.activeSince_) / 1000000U : 0;
  return sd_bus_reply_method_return(message, "u", static_cast<std::uint32_t>(seconds));
}

int TScreenSaverService::GetSessionIdleTime(sd_bus_message* message, void* self,
                                            sd_bus_error* /*error*/) {
  const TScreenSaverService& service = *Of(self);
  const std::uint32_t seconds = service.IdleSeconds ? service.IdleSeconds() : 0;
  return sd_bus_reply_method_return(message, "u", seconds);
}

int TScreenSaverService::OwnerChanged(sd_bus_message* message, void* self,
                                      sd_bus_error* /*error*/) {
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
  // For example ":1.42" with an empty new owner is a connection that closed. Well-known names are
  // skipped, since inhibitions are kept under the sender's unique name.
  if (name[0] != ':' || after[0] != '\0') return 0;  // a unique name that left
  TScreenSaverService& service = *Of(self);
  const bool was = service.held_.Any();
  const std::size_t gone = service.held_.CallerGone(name);
  if (gone > 0 && service.verbose_) {
    std::fprintf(stderr, "zorvane-idle: %s left the bus: its %zu inhibition(s) went with it\n",
                 name, gone);
  }
  // Most departures concern callers that held nothing; the state is then unchanged and Changed
  // does nothing.
  service.Changed(was);
  return 0;
}
