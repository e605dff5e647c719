// GNOME's idle source: mutter's IdleMonitor on the session bus. A watch added
// with AddIdleWatch fires (signal WatchFired with its id) each time the idle
// time crosses our timeout; mutter holds it back while the session manager's
// idle inhibition is set (a video player's, through GNOME's session manager).
// The coming back is a user-active watch, added again after each firing
// (mutter removes those once fired). Mutter may restart on the same bus (a
// crash, `gnome-shell --replace`): its watches go with it, so each new owner
// of the name gets ours again.
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "idle/IdleSource.h"

namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

class TMutterIdle final : public TIdleSource {
 public:
  TMutterIdle(sd_bus* bus, int timeoutMs) : bus_(bus), timeoutMs_(timeoutMs) {}
  ~TMutterIdle() override {
    sd_bus_slot_unref(fired_);
    sd_bus_slot_unref(owner_);
    sd_bus_flush_close_unref(bus_);
  }
  TMutterIdle(const TMutterIdle&) = delete;
  TMutterIdle& operator=(const TMutterIdle&) = delete;

  bool Start(std::string& tried);
  const char* Name() const override { return "Mutter's IdleMonitor (GNOME, session bus)"; }
  int Fd() const override { return sd_bus_get_fd(bus_); }
  void Read(const std::function<void(bool idle)>& news) override;
  bool IdleNow() override;
  bool Pending() override {
    std::uint64_t timeout = 0;
    return sd_bus_get_timeout(bus_, &timeout) > 0 && timeout == 0;  // 0: queued already
  }

 private:
  static int Fired(sd_bus_message* message, void* self, sd_bus_error* /*error*/);
  static int OwnerChanged(sd_bus_message* message, void* self, sd_bus_error* /*error*/);
  // A watch of one kind; 0 where the call failed (the message in `error`).
  std::uint32_t AddWatch(const char* method, bool withTimeout, std::string& error);

  sd_bus* bus_;
  int timeoutMs_;
  sd_bus_slot* fired_ = nullptr;
  sd_bus_slot* owner_ = nullptr;
  std::string lost_;  // why watching cannot go on, found while processing
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
  const std::function<void(bool)>* news_ = nullptr;  // during Read()
};

std::uint32_t TMutterIdle::AddWatch(const char* method, bool withTimeout, std::string& error) {
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int called =
      withTimeout
          ? sd_bus_call_method(bus_, kService, kPath, kInterface, method, &failure, &reply, "t",
                               static_cast<std::uint64_t>(timeoutMs_))
          : sd_bus_call_method(bus_, kService, kPath, kInterface, method, &failure, &reply, "");
  std::uint32_t id = 0;
  if (called < 0) {
    error = failure.message != nullptr ? failure.message : std::strerror(-called);
  } else if (sd_bus_message_read(reply, "u", &id) < 0) {
    error = "an answer without a watch";
    id = 0;
  }
  sd_bus_error_free(&failure);
  sd_bus_message_unref(reply);
  return id;
}

bool TMutterIdle::Start(std::string& tried) {
  // The signal first, so no firing can come between the watch and the match.
  if (sd_bus_match_signal(bus_, &fired_, kService, kPath, kInterface, "WatchFired", Fired, this) <
      0) {
    tried += "  GNOME: cannot listen on the session bus\n";
    return false;
  }
  const std::string owners =
      std::string(
          "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
      kService + "'";
  if (sd_bus_add_match(bus_, &owner_, owners.c_str(), OwnerChanged, this) < 0) {
    tried += "  GNOME: cannot listen on the session bus\n";
    return false;
  }
  std::string error;
  idleWatch_ = AddWatch("AddIdleWatch", true, error);
  if (idleWatch_ == 0) {
    tried += "  GNOME: no IdleMonitor on the session bus (" + error + ")\n";
    return false;
  }
  return true;
}

int TMutterIdle::Fired(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
  auto* idle = static_cast<TMutterIdle*>(self);
  std::uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0 || idle->news_ == nullptr) return 0;
  if (id == idle->idleWatch_) {
    std::string error;
    idle->activeWatch_ = idle->AddWatch("AddUserActiveWatch", false, error);
    (*idle->news_)(true);
  } else if (id == idle->activeWatch_ && id != 0) {
    idle->activeWatch_ = 0;
    (*idle->news_)(false);
  }
  return 0;
}

// A new mutter knows nothing of our watches; one gone may come back.
int TMutterIdle::OwnerChanged(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
  auto* idle = static_cast<TMutterIdle*>(self);
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 ||
      std::strcmp(name, kService) != 0) {
    return 0;
  }
  idle->idleWatch_ = 0;
  idle->activeWatch_ = 0;
  if (after[0] == '\0') return 0;
  std::string error;
  idle->idleWatch_ = idle->AddWatch("AddIdleWatch", true, error);
  if (idle->idleWatch_ == 0)
    idle->lost_ = "mutter came back without its IdleMonitor (" + error + ")";
  return 0;
}

bool TMutterIdle::IdleNow() {
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::uint64_t idleMs = 0;
  const bool asked = sd_bus_call_method(bus_, kService, kPath, kInterface, "GetIdletime", &failure,
                                        &reply, "") >= 0 &&
                     sd_bus_message_read(reply, "t", &idleMs) >= 0;
  sd_bus_error_free(&failure);
  sd_bus_message_unref(reply);
  // A watch fires as the idle time reaches ours; a little less is rounding.
  constexpr std::uint64_t kRoundingMs = 50;
  return !asked || idleMs + kRoundingMs >= static_cast<std::uint64_t>(timeoutMs_);
}

void TMutterIdle::Read(const std::function<void(bool idle)>& news) {
  news_ = &news;
  int processed = 0;
  while ((processed = sd_bus_process(bus_, nullptr)) > 0) {
  }
  news_ = nullptr;
  if (processed < 0) {
    throw ESourceLost(std::string("lost the session bus (") + std::strerror(-processed) + ")");
  }
  if (!lost_.empty()) throw ESourceLost(lost_);
}

}  // namespace

std::unique_ptr<TIdleSource> OpenMutterIdle(int timeoutMs, std::string& tried) {
  sd_bus* bus = nullptr;
  const int opened = sd_bus_open_user(&bus);
  if (opened < 0) {
    tried += std::string("  GNOME: no session bus (") + std::strerror(-opened) + ")\n";
    return nullptr;
  }
  auto idle = std::make_unique<TMutterIdle>(bus, timeoutMs);
  if (!idle->Start(tried)) return nullptr;
  return idle;
}
