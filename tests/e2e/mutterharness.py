"""GNOME's compositor, mutter, headless, on a session bus of its own: the desktop
that has no Wayland idle protocol, only its IdleMonitor on the bus.

Input comes through mutter's RemoteDesktop interface (one session, held on one
bus connection for as long as the harness lives); screenshots through its
ScreenCast interface, a PipeWire stream of the monitor (PipeWire and
WirePlumber run in the compositor's runtime folder) read by one GStreamer
pipeline for the whole run; GNOME's session manager's idle inhibition comes from a stand-in
that owns org.gnome.SessionManager on the same bus and says which actions are
inhibited, as gnome-session does."""
import os
import subprocess
import threading
import time

import dbus
import dbus.service

from sessionbus import BusDesktop
from wlharness import PpmShot
from harness import PATIENCE, stop_process, wait_until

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


class _CastReader:
    """One GStreamer pipeline for the whole run, reading the screen cast's
    frames as they come into memory: a screenshot is a copy of the newest, in
    well under a second however loaded the machine (a pipeline started for
    each picture took up to 30 s there). Mutter sends a frame whenever the
    screen changes, so the newest frame is what the screen shows.

    A pipeline that ends while frames are still wanted is started again: on a
    loaded machine the first one can end with an error before PipeWire has
    linked it to the stream (gst-launch's status 255, no frame)."""

    FRAME = SIZE[0] * SIZE[1] * 4  # BGRx, as mutter sends it: nothing to convert

    def __init__(self, node, env):
        self._command = ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node, "!",
                         "video/x-raw,format=BGRx,width=%d,height=%d" % SIZE, "!", "fdsink",
                         "fd=1"]
        self._env = env
        self._process = None
        self._closing = False
        self._failures = []  # how each pipeline that ended early ended
        self._newest = None
        self._count = 0
        self._shot = None  # (frame count, PpmShot) of the last one asked for
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            with self._changed:
                if self._closing:
                    break
                self._process = subprocess.Popen(
                    self._command, env=self._env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                process = self._process
            while True:
                frame = process.stdout.read(self.FRAME)
                if len(frame) < self.FRAME:
                    break
                with self._changed:
                    self._newest, self._count = frame, self._count + 1
                    self._changed.notify_all()
            process.stdout.close()
            error = process.stderr.read().decode(errors="replace").strip()
            process.stderr.close()
            status = process.wait()
            with self._changed:
                if self._closing:
                    break
                self._failures.append("status %s: %s" % (status, error or "no message"))
                if len(self._failures) > 20:
                    break  # it will not work: frame() says why
                self._changed.notify_all()
            time.sleep(0.1 * PATIENCE)
        with self._changed:
            self._changed.notify_all()

    def frame(self):
        """The newest frame as a PpmShot: one that came after this call if one
        comes within a moment (the screen is changing; the moment also paces
        callers that poll for a change), else the newest."""
        with self._changed:
            seen = self._count
            self._changed.wait_for(lambda: self._count > seen or not self._reader.is_alive(),
                                   0.1 * PATIENCE)
            if self._newest is None:
                self._changed.wait_for(lambda: self._newest is not None
                                       or not self._reader.is_alive(), 10 * PATIENCE)
            frame, count = self._newest, self._count
            failures = list(self._failures)
        if frame is None:
            raise AssertionError("the screen cast gave no frame; the pipelines ended: %s"
                                 % ("; ".join(failures[-3:]) or "none ended"))
        if self._shot is None or self._shot[0] != count:
            rgb = bytearray(SIZE[0] * SIZE[1] * 3)
            rgb[0::3] = frame[2::4]
            rgb[1::3] = frame[1::4]
            rgb[2::3] = frame[0::4]
            self._shot = (count, PpmShot(b"P6\n%d %d\n255\n" % SIZE + bytes(rgb)))
        return self._shot[1]

    def close(self):
        with self._changed:
            self._closing = True
            process = self._process
        if process is not None:
            stop_process(process)
        self._reader.join(10)


class Mutter(BusDesktop):
    name = "mutter"
    socket = "mutter-0"

    def __init__(self):
        super().__init__()
        self.helpers = []  # PipeWire and WirePlumber
        self._cast = None

    def start(self):
        self.start_bus()
        self.session_manager = _SessionManager(self.session_bus.served)
        self.bus = self.session_bus.calls
        self._launch_mutter()
        self._start_screen_cast()
        self._start_input()

    def _launch_mutter(self):
        self.launch(["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                     "%dx%d" % SIZE, "--wayland-display=" + self.socket],
                    "org.gnome.Mutter.RemoteDesktop", 10)

    def restart(self):
        """A new mutter on the same bus, as after a crash; no screenshots from here."""
        if self._cast is not None:
            self._cast.close()
            self._cast = None
        self.kill()
        self._launch_mutter()
        self._start_input()

    def _start_input(self):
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
        node = wait_until(lambda: nodes and nodes[0], 10, "the screen cast's stream")
        self._cast = _CastReader(node, self.env)

    def screenshot(self):
        """The monitor's pixels as the screen cast shows them now."""
        return self._cast.frame()

    def stop(self):
        if self._cast is not None:
            self._cast.close()
            self._cast = None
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

    def idle_seconds(self):
        """How long mutter has seen no input."""
        monitor = self.bus.get_object("org.gnome.Mutter.IdleMonitor",
                                      "/org/gnome/Mutter/IdleMonitor/Core")
        return monitor.GetIdletime(dbus_interface="org.gnome.Mutter.IdleMonitor") / 1000.0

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
