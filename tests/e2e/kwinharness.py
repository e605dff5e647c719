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

import dbus

from sessionbus import BusDesktop
from wlharness import PpmShot
from harness import wait_until

FAKE_INPUT = os.environ.get("FAKE_INPUT", "fake-input")
SIZE = (1024, 768)
_KEY_A = 30  # Linux key code


class KWin(BusDesktop):
    name = "kwin"
    socket = "kwin-0"

    def __init__(self):
        super().__init__()
        self.input = None

    def start(self):
        self.start_bus()
        binary = os.path.join(self.dir, "kwin_wayland")  # the name kwin goes by
        shutil.copy("/usr/bin/kwin_wayland", binary)
        self.launch([binary, "--virtual", "--width", str(SIZE[0]), "--height", str(SIZE[1]),
                     "--socket", self.socket, "--no-lockscreen", "--no-global-shortcuts"],
                    "org.kde.KWin", 20,
                    env=dict(self.env, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                             KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1"))
        self.input = subprocess.Popen([FAKE_INPUT], env=self.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
        if self.input.stdout.readline().strip() != "ready":
            raise AssertionError("fake-input did not start; " + (self.ended() or "kwin runs"))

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

    def stop(self):
        if self.input is not None:
            self.input.stdin.close()
            self.input.wait(10)
            self.input.stdout.close()
            self.input = None
        super().stop()
