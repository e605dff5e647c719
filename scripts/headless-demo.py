"""Runs the saver on a private X server when there is no display to show it on."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))

import harness  # noqa: E402
import xharness  # noqa: E402

harness.ZORVANE = os.path.abspath(sys.argv[1])
picture = os.path.abspath(sys.argv[2])

with xharness.XServer() as server:
    server.xdotool("mousemove", "0", "0")
    with harness.Saver(server) as saver:
        saver.wait_armed()
        time.sleep(5)  # let it animate for a while, as a person would watch it
        server.screenshot().write_png(picture)
        status = saver.press_until_ended("space")
    mode = server.mode()

ok = status == 0 and mode == (1024, 768)
print("No display here: ran the saver for 5 s on a private X server (1024x768 desktop, "
      "800x600 mode), then ended it with a key press; exit status %d, desktop mode %dx%d %s."
      % (status, mode[0], mode[1], "restored" if mode == (1024, 768) else "NOT restored"))
print("What the screen showed: %s" % picture)
sys.exit(0 if ok else 1)
