"""The real XScreenSaver daemon runs the saver in its own window, and ends it."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from picture import wait_for_fitted_picture
from harness import ZORVANE, stop_process, wait_until
from xharness import ServerTestCase


@unittest.skipUnless(shutil.which("xscreensaver"), "XScreenSaver is not installed")
class XScreenSaverTest(ServerTestCase):
    def setUp(self):
        # XScreenSaver launches no saver as root, so the daemon then runs as
        # nobody, with a home and a copy of the saver that nobody can read.
        self.home = tempfile.mkdtemp(prefix="zorvane-xss-")
        os.chmod(self.home, 0o755)
        self.saver = os.path.join(self.home, "zorvane")
        shutil.copy(ZORVANE, self.saver)
        os.chmod(self.saver, 0o755)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\n"
                    "unfade: False\ntimeout: 1:00:00\nprograms: \\\n  %s \\n\\\n" % self.saver)
        self.as_user = ["runuser", "-u", "nobody", "--"] if os.getuid() == 0 else []
        self.env = dict(self.x.env, HOME=self.home)
        self.log = open(os.path.join(self.home, "xscreensaver.log"), "w")
        self.daemon = subprocess.Popen(
            self.as_user + ["env", "HOME=" + self.home, "DISPLAY=" + self.x.display,
                            "xscreensaver", "-no-splash", "-verbose"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: self.command("-version").returncode == 0, 15, "the daemon to answer",
                   interval=0.2)

    def tearDown(self):
        stop_process(self.daemon)
        self.log.close()
        shutil.rmtree(self.home)

    def command(self, *args):
        return subprocess.run(self.as_user + ["env", "HOME=" + self.home,
                                              "DISPLAY=" + self.x.display,
                                              "xscreensaver-command", *args],
                              capture_output=True, timeout=10)

    def savers(self):
        ps = subprocess.run(["pgrep", "-f", "-x", self.saver], capture_output=True, text=True)
        return ps.stdout.split()

    def test_activated_it_shows_the_frames_in_the_daemons_window_and_ends_when_deactivated(self):
        self.assertEqual(self.command("-activate").returncode, 0)
        wait_until(self.savers, 10, "the daemon to start the saver")

        # The daemon's window covers the 1024x768 screen: the picture fills it.
        self.assertEqual(wait_for_fitted_picture(self.x.screenshot, (1024, 768)), [])
        self.assertEqual(self.x.mode(), (1024, 768))
        self.assertEqual(self.command("-deactivate").returncode, 0)
        # Under the sanitizers the leak check at exit takes its time on a loaded machine.
        wait_until(lambda: not self.savers(), 20, "the saver to end")
        with open(os.path.join(self.home, "xscreensaver.log")) as f:
            log = f.read()
        self.assertNotIn("X Error", log)
        self.assertNotIn("zorvane:", log)
        self.assertEqual(self.x.mode(), (1024, 768))


if __name__ == "__main__":
    unittest.main()
