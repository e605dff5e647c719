"""A session bus of a test desktop's own, and the connections the tests use on it.

`served` has a GLib main loop on a thread of its own (for services the tests
offer and signals they wait for); everything on it runs on that thread, through
`in_loop`. `calls` has none: plain method calls from the test's thread."""
import os
import shutil
import subprocess
import tempfile
import threading

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from harness import stop_process, wait_until

# A session bus that starts no services of its own (the saver's SDL would
# otherwise wake desktop portals on it).
_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    def __init__(self, folder, env):
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(_CONFIG % folder)
        self.process = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        self._loop = GLib.MainLoop()
        self.served = dbus.bus.BusConnection(self.address, mainloop=DBusGMainLoop())
        threading.Thread(target=self._loop.run, daemon=True).start()
        self.calls = dbus.bus.BusConnection(self.address)

    def in_loop(self, call):
        """`call`'s result, run on the served connection's thread."""
        done, box = threading.Event(), {}

        def run():
            try:
                box["result"] = call()
            except Exception as error:  # handed to the caller
                box["error"] = error
            done.set()
            return False
        GLib.idle_add(run)
        if not done.wait(30):
            raise AssertionError("the bus thread did not answer")
        if "error" in box:
            raise box["error"]
        return box["result"]

    def close(self):
        # The served connection's watches live in GLib's default context, which
        # the next bus's loop dispatches too: closed here, on the thread that
        # dispatches them, not dropped later by the garbage collector on
        # another one while the loop may be handling them (libdbus aborts the
        # whole test run: "dbus_watch_handle() ... watch != NULL").
        self.in_loop(self.served.close)
        self._loop.quit()
        self.calls.close()
        stop_process(self.process)
        self.process.stdout.close()


class _DesktopScreenSaver(dbus.service.Object):
    """org.freedesktop.ScreenSaver as GNOME's shell and KDE's session serve it
    on their own buses: there, zorvane-idle leaves the name alone. (A compositor
    alone, without its session, would find zorvane-idle's, and kwin reads an
    active saver there as a locked screen: no screenshots.)"""

    @dbus.service.method("org.freedesktop.ScreenSaver", out_signature="b")
    def GetActive(self):
        return False


class BusDesktop:
    """A compositor (`name`) with a folder, a runtime folder and a session bus
    of its own; its Wayland socket is `socket`."""

    name = None
    socket = None

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zorvane-%s-" % self.name)
        self.runtime = os.path.join(self.dir, "runtime")
        self.session_bus = None
        self.process = None
        self.env = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start_bus(self):
        os.mkdir(self.runtime, 0o700)
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        base.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.dir)
        self.session_bus = SessionBus(self.runtime, base)
        self.env = dict(base, DBUS_SESSION_BUS_ADDRESS=self.session_bus.address,
                        WAYLAND_DISPLAY=self.socket)

        def serve():
            served = self.session_bus.served
            name = dbus.service.BusName("org.freedesktop.ScreenSaver", served)
            return name, _DesktopScreenSaver(served, "/org/freedesktop/ScreenSaver")
        self.screen_saver = self.session_bus.in_loop(serve)

    def launch(self, command, on_bus, timeout, env=None):
        """Starts the compositor, logging to a file, and waits for `on_bus`
        to be owned on its bus."""
        log = open(os.path.join(self.dir, self.name + ".log"), "w")
        self.process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=log)
        log.close()
        wait_until(lambda: self.session_bus.calls.name_has_owner(on_bus)
                   or self.process.poll() is not None, timeout, self.name + " on the bus")
        if self.process.poll() is not None:
            raise AssertionError(self.ended())

    def ended(self):
        """Why the compositor is gone, from its status and log; None while it runs."""
        if self.process is None or self.process.poll() is None:
            return None
        with open(os.path.join(self.dir, self.name + ".log")) as f:
            return "%s ended (status %s): %s" % (self.name, self.process.returncode,
                                                 f.read()[-2000:])

    def kill(self):
        if self.process is not None:
            stop_process(self.process)
            self.process = None

    def stop(self):
        self.kill()
        if self.session_bus is not None:
            # Let go on the loop's thread, not by the garbage collector later.
            self.session_bus.in_loop(lambda: self.screen_saver[1].remove_from_connection())
            self.screen_saver = None
            self.session_bus.close()
            self.session_bus = None
        shutil.rmtree(self.dir, ignore_errors=True)
