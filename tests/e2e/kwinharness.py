"""KDE's compositor, kwin_wayland, headless (its virtual backend, 1024x768) on a
session bus of its own: the desktop with ext-idle-notify.

Debian's /usr/bin/kwin_wayland carries a file capability (cap_sys_resource)
that these machines' capability bounding set lacks, so exec fails; a plain
copy, which drops it, runs. Input comes through kwin's fake-input protocol
(tests/e2e/FakeInput.cpp), screenshots through its ScreenShot2 interface; both
are open to any client only with the environment's no-permission-checks
switches set, as here."""
import os
import shutil
import subprocess
import tempfile

import dbus

from sessionbus import SessionBus
from wlharness import PpmShot
from xharness import stop_process, wait_until

FAKE_INPUT = os.environ.get("FAKE_INPUT", "fake-input")
SIZE = (1024, 768)
_KEY_A = 30  # Linux key code


class KWin:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zorvane-kwin-")
        self.runtime = os.path.join(self.dir, "runtime")
        self.session_bus = None
        self.process = None
        self.input = None
        self.env = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        os.mkdir(self.runtime, 0o700)
        binary = os.path.join(self.dir, "kwin_wayland")  # the name kwin goes by
        shutil.copy("/usr/bin/kwin_wayland", binary)
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        base.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.dir)
        self.session_bus = SessionBus(self.runtime, base)
        self.env = dict(base, DBUS_SESSION_BUS_ADDRESS=self.session_bus.address,
                        WAYLAND_DISPLAY="kwin-0")
        log = open(os.path.join(self.dir, "kwin.log"), "w")
        self.process = subprocess.Popen(
            [binary, "--virtual", "--width", str(SIZE[0]), "--height", str(SIZE[1]),
             "--socket", "kwin-0", "--no-lockscreen", "--no-global-shortcuts"],
            env=dict(self.env, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                     KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1"),
            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        wait_until(lambda: self.session_bus.calls.name_has_owner("org.kde.KWin")
                   or self.process.poll() is not None, 20, "kwin on the bus")
        if self.process.poll() is not None:
            raise AssertionError(self.ended())
        self.input = subprocess.Popen([FAKE_INPUT], env=self.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
        if self.input.stdout.readline().strip() != "ready":
            raise AssertionError("fake-input did not start; " + (self.ended() or "kwin runs"))

    def ended(self):
        if self.process is None or self.process.poll() is None:
            return None
        with open(os.path.join(self.dir, "kwin.log")) as f:
            return "kwin ended (status %s): %s" % (self.process.returncode, f.read()[-2000:])

    def _send(self, command):
        self.input.stdin.write(command + "\n")
        self.input.stdin.flush()
        if self.input.stdout.readline().strip() != "ok":
            raise AssertionError("fake-input did not take %r" % command)

    def key(self, code=_KEY_A):
        self._send("key %d" % code)

    def nudge(self):
        self._send("move 1 0")

    def screenshot(self):
        """The whole workspace, as kwin writes it into a pipe."""
        reading, writing = os.pipe()
        try:
            handle = dbus.types.UnixFd(writing)  # a copy: ours is closed now
        finally:
            os.close(writing)
        answer = {}

        def capture():
            shot = self.session_bus.served.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
            shot.CaptureWorkspace(dbus.Dictionary({}, signature="sv"), handle,
                                  dbus_interface="org.kde.KWin.ScreenShot2",
                                  reply_handler=answer.update,
                                  error_handler=lambda error: answer.update(error=error))
        self.session_bus.in_loop(capture)
        del handle
        with os.fdopen(reading, "rb") as pipe:
            data = pipe.read()
        wait_until(lambda: answer, 10, "kwin's answer to the screenshot")
        if "error" in answer:
            raise AssertionError("no screenshot: %s" % answer["error"])
        width, height, stride = int(answer["width"]), int(answer["height"]), int(answer["stride"])
        # 32-bit pixels, little-endian: blue, green, red, alpha.
        rgb = bytearray(width * height * 3)
        for y in range(height):
            row = data[y * stride:y * stride + width * 4]
            at = y * width * 3
            rgb[at:at + width * 3:3] = row[2::4]
            rgb[at + 1:at + width * 3:3] = row[1::4]
            rgb[at + 2:at + width * 3:3] = row[0::4]
        return PpmShot(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))

    def kill(self):
        if self.process is not None:
            stop_process(self.process)
            self.process = None

    def stop(self):
        if self.input is not None:
            self.input.stdin.close()
            self.input.wait(10)
            self.input.stdout.close()
            self.input = None
        self.kill()
        if self.session_bus is not None:
            self.session_bus.close()
            self.session_bus = None
        shutil.rmtree(self.dir, ignore_errors=True)
