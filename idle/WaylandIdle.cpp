// ext-idle-notify where the compositor offers it, else org_kde_kwin_idle: a
// notification of our timeout on the first seat, which the compositor holds
// back while an idle inhibitor is on a visible surface.
#include <poll.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "idle/IdleSource.h"

namespace {

// Start binds the globals and asks for one notification; from then on the compositor's events
// reach the static entries during Read, which pass them to the caller's function as true for idle
// and false for resumed. Both protocols end in the same two entries, so the rest of the class need
// not know which is in use.
class TWaylandIdle final : public TIdleSource {
 public:
  TWaylandIdle(wl_display* display, int timeoutMs) : display_(display), timeoutMs_(timeoutMs) {}
  ~TWaylandIdle() override;
  TWaylandIdle(const TWaylandIdle&) = delete;
  TWaylandIdle& operator=(const TWaylandIdle&) = delete;

  bool Start(std::string& tried);
  const char* Name() const override {
    // Follows the choice made in Start, so it is meaningful only after Start has succeeded.
    return notifier_ != nullptr ? "ext-idle-notify (Wayland)" : "org_kde_kwin_idle (Wayland)";
  }
  int Fd() const override { return wl_display_get_fd(display_); }
  void Read(const std::function<void(bool idle)>& news) override;

  // The listeners' entries.
  static void Global(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalGone(void* /*self*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
  static void Idled(void* self, ext_idle_notification_v1* /*notification*/);
  static void Resumed(void* self, ext_idle_notification_v1* /*notification*/);
  static void KdeIdle(void* self, org_kde_kwin_idle_timeout* /*timeout*/);
  static void KdeResumed(void* self, org_kde_kwin_idle_timeout* /*timeout*/);

 private:
  [[noreturn]] void Lost() const;

  wl_display* display_;
  int timeoutMs_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  const std::function<void(bool)>* news_ = nullptr;  // during Read()
};

// libwayland stores the address of a listener table, so these tables are constants at namespace
// scope that outlive the proxies.
const wl_registry_listener kRegistry{TWaylandIdle::Global, TWaylandIdle::GlobalGone};

// Each pointer may be null, as Start can stop at any step and only one protocol gets a
// notification. Objects go before the global that made them, and all proxies before the display.
// The flush sends the destroy requests out before the connection closes.
TWaylandIdle::~TWaylandIdle() {
  if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
  if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
  if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Runs once for each global the compositor announces, in an order the code cannot rely on; it
// therefore only binds, and Start creates the notification later. Version 1 is enough for the
// requests used here.
void TWaylandIdle::Global(void* self, wl_registry* registry, std::uint32_t name,
                          const char* interface, std::uint32_t /*version*/) {
  auto* idle = static_cast<TWaylandIdle*>(self);
  // Only the first seat is taken; a later one fails this test and matches no other branch.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && idle->seat_ == nullptr) {
    idle->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    idle->notifier_ = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    idle->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

void TWaylandIdle::Idled(void* self, ext_idle_notification_v1* /*notification*/) {
  auto* idle = static_cast<TWaylandIdle*>(self);
  // news_ is set only while Read dispatches, so an event handled at any other time is dropped
  // rather than sent through a stale pointer.
  if (idle->news_ != nullptr) (*idle->news_)(true);
}
void TWaylandIdle::Resumed(void* self, ext_idle_notification_v1* /*notification*/) {
  auto* idle = static_cast<TWaylandIdle*>(self);
  if (idle->news_ != nullptr) (*idle->news_)(false);
}
void TWaylandIdle::KdeIdle(void* self, org_kde_kwin_idle_timeout* /*timeout*/) {
  // The notification argument is unused by Idled, so null can stand in for an object this protocol
  // does not have.
  Idled(self, nullptr);
}
void TWaylandIdle::KdeResumed(void* self, org_kde_kwin_idle_timeout* /*timeout*/) {
  Resumed(self, nullptr);
}

const ext_idle_notification_v1_listener kNotification{TWaylandIdle::Idled, TWaylandIdle::Resumed};
const org_kde_kwin_idle_timeout_listener kKdeTimeout{TWaylandIdle::KdeIdle,
                                                     TWaylandIdle::KdeResumed};

bool TWaylandIdle::Start(std::string& tried) {
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The globals arrive as events, so seat_ and the two idle pointers are filled only once this
  // round trip returns.
  if (wl_display_roundtrip(display_) < 0) {
    tried += "  Wayland: the compositor closed the connection\n";
    return false;
  }
  if (seat_ == nullptr) {
    tried += "  Wayland: the compositor offers no seat\n";
    return false;
  }
  const auto timeout = static_cast<std::uint32_t>(timeoutMs_);
  // Where both are offered, both are bound but only ext-idle-notify gets a notification; otherwise
  // each idle spell would be reported twice.
  if (notifier_ != nullptr) {
    notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
    ext_idle_notification_v1_add_listener(notification_, &kNotification, this);
  } else if (kdeIdle_ != nullptr) {
    // Both requests take milliseconds, but here the seat comes before the timeout, the reverse of
    // the call above.
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeout);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeTimeout, this);
  } else {
    tried += "  Wayland: the compositor offers neither ext-idle-notify nor org_kde_kwin_idle\n";
    return false;
  }
  // Requests wait in a client buffer; without the flush the compositor might not learn of the
  // timeout until some later flush.
  return wl_display_flush(display_) >= 0;
}

void TWaylandIdle::Lost() const {
  // The error is read from the display, so this must run while the connection object still exists.
  throw ESourceLost(std::string("lost the connection to the Wayland compositor (") +
                    std::strerror(wl_display_get_error(display_)) + ")");
}

void TWaylandIdle::Read(const std::function<void(bool idle)>& news) {
  news_ = &news;
  // Blocks until events come if none are queued, so a caller that must not wait polls Fd() first.
  // The entries run inside this call, while news_ is set.
  const int read = wl_display_dispatch(display_);
  news_ = nullptr;
  if (read < 0 || wl_display_flush(display_) < 0) Lost();
}

}  // namespace

// A null name makes libwayland take the display from the environment. Each failure reported here
// or in Start adds a line to `tried`.
std::unique_ptr<TIdleSource> OpenWaylandIdle(int timeoutMs, std::string& tried) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    tried += "  Wayland: no compositor to connect to\n";
    return nullptr;
  }
  // The object now owns the display, so a failed Start disconnects it as `idle` goes out of scope.
  auto idle = std::make_unique<TWaylandIdle>(display, timeoutMs);
  if (!idle->Start(tried)) return nullptr;
  return idle;
}
