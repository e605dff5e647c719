"""The saver from the outside: run modes, the picture, the screen mode, signals."""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

from harness import Saver, ZORVANE, keep_doing, wait_until
from xharness import ServerTestCase

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

GRID = (40, 40, 40)
BLACK = (0, 0, 0)


class StartupTest(ServerTestCase):
    def setUp(self):
        self.assertEqual(self.x.mode(), (1024, 768))
        self.assertTrue(self.x.offers_mode(800, 600))

    def assert_desktop_mode_back(self):
        self.assertEqual(self.x.mode(), (1024, 768))

    def test_runs_full_screen_with_zero_one_or_three_arguments(self):
        for args in ([], ["/s"], ["/p", "1", "2"]):
            with self.subTest(args=args), Saver(self.x, *args) as saver:
                saver.wait_full_screen()
                saver.wait_frames(2)
                shot = self.x.screenshot()
                self.assertEqual((shot.width, shot.height), (800, 600))
                # Balls may pass over any point; a grid point and a black one
                # that both stay clear in three pictures in a row are what we want.
                self.assert_grid_visible(saver)
                self.assertFalse(self.x.cursor_shown())
                saver.signal(signal.SIGTERM)
                self.assertEqual(saver.wait_exit(), 0)
                self.assert_desktop_mode_back()

    def assert_grid_visible(self, saver):
        for _ in range(20):
            shot = self.x.screenshot()
            if shot.pixel(40, 0) == GRID and shot.pixel(0, 0) == BLACK:
                return
            saver.wait_frames(1)
        self.fail("no grid at (40, 0) with black at (0, 0) in 20 pictures")

    def test_ends_and_gives_the_mode_back_on_sigterm_sigint_and_sighup(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name), Saver(self.x) as saver:
                saver.wait_full_screen()
                saver.wait_frames(1)
                saver.signal(number)
                self.assertEqual(saver.wait_exit(), 0)
                self.assert_desktop_mode_back()

    def test_the_mode_comes_back_whatever_signal_ends_it(self):
        # None of these lets the saver give the mode back itself; the watchdog
        # it started does, and the exit status still names the signal.
        for number in (signal.SIGKILL, signal.SIGSEGV, signal.SIGABRT, signal.SIGQUIT,
                       signal.SIGUSR1, signal.SIGPIPE):
            with self.subTest(signal=number.name), Saver(self.x) as saver:
                saver.wait_full_screen()
                saver.signal(number)
                self.assertEqual(saver.wait_exit(), -number)
                wait_until(lambda: self.x.mode() == (1024, 768), 2, "the desktop mode")
                self.assertIn("the desktop's mode is restored", saver.stderr())

    def test_a_second_saver_on_the_display_ends_at_once_and_leaves_the_first(self):
        with Saver(self.x) as first:
            first.wait_full_screen()
            first.wait_frames(2)
            for args in ([], ["/s"]):
                with self.subTest(args=args), Saver(self.x, *args) as second:
                    self.assertEqual(second.wait_exit(), 0)
                    self.assertEqual(second.stderr(),
                                     "zorvane: a saver is already running on this display\n")
                    self.assertEqual(self.x.mode(), (800, 600))
                    first.wait_frames(2)
            first.signal(signal.SIGTERM)
            self.assertEqual(first.wait_exit(), 0)
            self.assert_desktop_mode_back()
        # Its selection went with it: the next saver runs.
        with Saver(self.x) as next_one:
            next_one.wait_full_screen()

    def test_help_and_version_print_and_end_without_touching_the_display(self):
        for option, text in (("--help", "usage: zorvane"), ("--version", "zorvane 1.0\n")):
            with self.subTest(option=option):
                result = self.x.run(ZORVANE, option)
                self.assertEqual(result.returncode, 0)
                self.assertIn(text, result.stdout.decode())
                self.assertEqual(result.stderr, b"")
                self.assertEqual(self.x.mode(), (1024, 768))
                self.assertEqual(self.x.windows_named("Zorvane Screensaver"), [])

    def test_a_preview_request_ends_at_once_without_touching_the_mode(self):
        for handle in ("12345", "0"):
            with self.subTest(handle=handle):
                with Saver(self.x, "/p", handle) as saver:
                    modes = set()
                    # A deadline, not a timing: a preview that took the
                    # display would run on until ended.
                    wait_until(lambda: modes.add(self.x.mode()) or not saver.running(), 10,
                               "the preview to end by itself")
                    self.assertEqual(saver.wait_exit(0), 0)
                self.assertEqual(modes - {None}, {(1024, 768)})
                self.assert_desktop_mode_back()

    def test_a_saver_started_with_its_standard_descriptors_closed_behaves(self):
        # The X connection must not become descriptor 0, 1 or 2: a line meant
        # for stderr would go into the X socket and hang the saver.
        closed = dict(stdin=None, stdout=None, stderr=None,
                      preexec_fn=lambda: [os.close(fd) for fd in (0, 1, 2)])
        with Saver(self.x) as first:
            first.wait_armed()
            second = subprocess.Popen([ZORVANE], env=self.x.env, **closed)
            try:
                self.assertEqual(second.wait(5), 0)
            finally:
                if second.poll() is None:
                    second.kill()
                    second.wait()
            self.assertTrue(first.running())
            first.wait_frames(2)
            first.signal(signal.SIGTERM)
            self.assertEqual(first.wait_exit(), 0)
        first = subprocess.Popen([ZORVANE], env=self.x.env, **closed)
        try:
            wait_until(lambda: self.x.mode() == (800, 600), 10, "the switch to 800x600")
            keep_doing(lambda: self.x.xdotool("key", "space"), lambda: first.poll() is not None,
                       15, "a key to end the saver", every=0.1)
            self.assertEqual(first.returncode, 0)
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()
        wait_until(lambda: self.x.mode() == (1024, 768), 2, "the desktop mode")


class HeadlessRunTest(unittest.TestCase):
    """What scripts/run does on a machine without a display: the real saver on
    a private X server, a screenshot, a key press, the mode back."""

    def test_runs_on_a_private_server_saves_the_picture_and_ends(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["PATH"] = "/usr/bin:/bin"  # the saver is found by the path given, not looked up
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "screenshot.png")
            result = subprocess.run(
                [sys.executable, os.path.join(ROOT, "scripts", "headless-demo.py"),
                 os.path.relpath(ZORVANE, folder), picture],
                cwd=folder, env=env, capture_output=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
            self.assertIn(b"desktop mode 1024x768 restored", result.stdout)
            with open(picture, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
