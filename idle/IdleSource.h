// Where zorvane-idle hears that the user has been idle: the one source the
// session offers, each honouring what keeps that desktop awake (a video
// player's inhibitor, the session manager's idle inhibition, a suspended X
// screen saver).
//
//   auto source = OpenIdleSource(timeoutMs, tried);  // nullptr: no session at all
//   poll(source->Fd()) ... source->Read([](bool idle) { ... });
//
// The sources, in the order they are tried:
//   ext-idle-notify       the Wayland staging protocol (KDE Plasma, recent wlroots)
//   org_kde_kwin_idle     KDE's older protocol (sway 1.7, KDE Plasma)
//   Mutter's IdleMonitor  GNOME's, on the session bus (GNOME has no Wayland idle protocol)
//   MIT-SCREEN-SAVER      the X server's own screen-saver timer and its events
// On Wayland a source is idle after timeoutMs without input; on X11 the
// server's timer is set to that time, unless the user switched it off.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class TIdleSource {
 public:
  virtual ~TIdleSource() = default;
  // What --verbose names it by.
  virtual const char* Name() const = 0;
  // Readable when news may have come.
  virtual int Fd() const = 0;
  // Hands on each change read: true when the user went idle (timeoutMs
  // without input), false when they came back. Throws ESourceLost when the
  // compositor, the bus or the X server went away.
  virtual void Read(const std::function<void(bool idle)>& news) = 0;
  // A source that must look at something no event tells of: how often (ms;
  // -1: never), and the look.
  virtual int CheckEveryMs() const { return -1; }
  virtual void Check() {}
  // Whether the user is idle now, where the source can be asked; news of
  // idleness may have waited while the user came back.
  virtual bool IdleNow() { return true; }
  // News already read from Fd() but not yet handed on (a call made outside
  // Read() read it): Read() at once, whether or not Fd() is readable.
  virtual bool Pending() { return false; }
  // While a program keeps the screen on (org.freedesktop.ScreenSaver's
  // Inhibit): where the source's own timer blanks the screen too, it holds
  // still (X11: the server's, as XScreenSaverSuspend does, so blanking and
  // DPMS wait as well). Elsewhere the launcher alone holds the saver back.
  virtual void Suspend(bool /*suspended*/) {}
  // Input a program made up (SimulateUserActivity): the idle time starts
  // again where the source can be told so.
  virtual void UserActivity() {}
};

class ESourceLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A timeout the source cannot hold (X11's timer stops at 32767 s): a bad argument.
class ETimeoutTooLong : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each: nullptr when that source is not there; `tried` gains a line saying why.
std::unique_ptr<TIdleSource> OpenWaylandIdle(int timeoutMs, std::string& tried);
std::unique_ptr<TIdleSource> OpenMutterIdle(int timeoutMs, std::string& tried);
std::unique_ptr<TIdleSource> OpenX11Idle(int timeoutMs, std::string& tried);
