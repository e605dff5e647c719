"""A session bus of a test desktop's own, and the connections the tests use on it.

`served` has a GLib main loop on a thread of its own (for services the tests
offer and signals they wait for); everything on it runs on that thread, through
`in_loop`. `calls` has none: plain method calls from the test's thread."""
import os
import subprocess
import threading

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from xharness import stop_process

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
        self._loop.quit()
        stop_process(self.process)
        self.process.stdout.close()
