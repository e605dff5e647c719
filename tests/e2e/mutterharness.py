"""GNOME's compositor, mutter, headless, on a session bus of its own: the desktop
that has no Wayland idle protocol, only its IdleMonitor on the bus.

Input comes through mutter's RemoteDesktop interface (one session, held on one
bus connection for as long as the harness lives); screenshots through its
ScreenCast interface, a PipeWire stream of the monitor (PipeWire and
WirePlumber run in the compositor's runtime folder) read one frame at a time
by GStreamer; GNOME's session manager's idle inhibition comes from a stand-in
that owns org.gnome.SessionManager on the same bus and says which actions are
inhibited, as gnome-session does."""
import os
import subprocess

import dbus
import dbus.service

from sessionbus import BusDesktop
from wlharness import PpmShot
from xharness import stop_process, wait_until

INHIBIT_IDLE = 8  # gnome-session's flag for "do not go idle"
SIZE = (1024, 768)
_KEY_A = 0x61  # keysyms
_SHIFT = 0xFFE1

class _SessionManager(dbus.service.Object):
    """What mutter reads of gnome-session: InhibitedActions, and its changes."""

    INTERFACE = "org.gnome.SessionManager"

    def __init__(self, bus):
        self.inhibited = 0
        self.name = dbus.service.BusName(self.INTERFACE, bus)
        super().__init__(bus, "/org/gnome/SessionManager")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != self.INTERFACE:
            return {}
        return {"InhibitedActions": dbus.UInt32(self.inhibited)}

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set_inhibited(self, actions):
        self.inhibited = actions
        self.PropertiesChanged(self.INTERFACE, {"InhibitedActions": dbus.UInt32(actions)}, [])


class Mutter(BusDesktop):
    name = "mutter"
    socket = "mutter-0"

    def __init__(self):
        super().__init__()
        self.helpers = []  # PipeWire and WirePlumber

    def start(self):
        self.start_bus()
        self.session_manager = _SessionManager(self.session_bus.served)
        self.bus = self.session_bus.calls
        self.launch(["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                     "%dx%d" % SIZE, "--wayland-display=" + self.socket],
                    "org.gnome.Mutter.RemoteDesktop", 10)
        self._start_screen_cast()
        desktop = self.bus.get_object("org.gnome.Mutter.RemoteDesktop",
                                      "/org/gnome/Mutter/RemoteDesktop")
        path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self._input = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                     "org.gnome.Mutter.RemoteDesktop.Session")
        self._input.Start()

    def _start_screen_cast(self):
        for program in ("pipewire", "wireplumber"):
            self.helpers.append(subprocess.Popen([program], env=self.env,
                                                 stdin=subprocess.DEVNULL,
                                                 stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL))
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), 10,
                   "PipeWire's socket")
        nodes = []
        connection = self.session_manager.connection

        def record():
            # The stream's node is told to the session's owner alone.
            connection.add_signal_receiver(
                lambda node: nodes.append(int(node)), signal_name="PipeWireStreamAdded",
                dbus_interface="org.gnome.Mutter.ScreenCast.Stream")
            cast = connection.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
            path = cast.CreateSession(dbus.Dictionary({}, signature="sv"),
                                      dbus_interface="org.gnome.Mutter.ScreenCast")
            session = dbus.Interface(connection.get_object("org.gnome.Mutter.ScreenCast", path),
                                     "org.gnome.Mutter.ScreenCast.Session")
            session.RecordMonitor("", dbus.Dictionary({}, signature="sv"))
            session.Start()
        self.session_bus.in_loop(record)
        self._node = wait_until(lambda: nodes and nodes[0], 10, "the screen cast's stream")

    def screenshot(self):
        """The monitor's pixels, as the screen cast's next frame shows them."""
        path = os.path.join(self.dir, "shot.rgb")
        subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % self._node,
                        "num-buffers=1", "!", "videoconvert", "!", "video/x-raw,format=RGB", "!",
                        "filesink", "location=" + path], env=self.env, check=True,
                       capture_output=True, timeout=30)
        with open(path, "rb") as f:
            return PpmShot(b"P6\n%d %d\n255\n" % SIZE + f.read())

    def stop(self):
        self.kill()  # before its PipeWire
        for helper in self.helpers:
            stop_process(helper)
        self.helpers = []
        super().stop()

    def key(self, keysym=_KEY_A):
        self._input.NotifyKeyboardKeysym(dbus.UInt32(keysym), True)
        self._input.NotifyKeyboardKeysym(dbus.UInt32(keysym), False)

    def nudge(self):
        self._input.NotifyPointerMotionRelative(1.0, 0.0)

    def inhibit_idle(self, on):
        """As gnome-session does for a video player's inhibitor: idleness off.
        Returns once mutter has taken the change in: its answer to a call made
        after the signal, on the same connection, comes from its main loop,
        which handles the two in the order they came."""
        def change():
            self.session_manager.set_inhibited(INHIBIT_IDLE if on else 0)
            monitor = self.session_manager.connection.get_object(
                "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core")
            monitor.GetIdletime(dbus_interface="org.gnome.Mutter.IdleMonitor")
        self.session_bus.in_loop(change)
