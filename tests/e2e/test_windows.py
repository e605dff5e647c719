"""The Windows saver (zorvane.scr, cross-built) under Wine on a real X server:
Wine's display driver switches the X screen's mode for it."""
import os
import signal
import subprocess
import time
import unittest

from xharness import ARMING_CHANGES, Saver, ServerTestCase, message_box, wait_until

SCR = os.environ.get("ZORVANE_SCR", "zorvane.scr")
GRID = (40, 40, 40)
BLACK = (0, 0, 0)
WINE_START = 20 # seconds: a cold Wine start can take a while


class WindowsSaverTest(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # One Wine server for the whole suite, so no saver starts while the
        # last one's server is going away; a new one, whose desktop process
        # starts on this X server, not on whatever display an earlier one had.
        for args in (["-k"], ["-p"]):
            subprocess.run(["wineserver", *args], env=cls.x.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], check=False)
        super().tearDownClass()

    def setUp(self):
        # A saver ended by a signal (a test that failed) gets its mode back from
        # its guard, a moment later.
        wait_until(lambda: self.x.mode() == (1024, 768), 5, "the desktop mode")
        self.x.xdotool("mousemove", "0", "0")

    def scr(self, *args, env=None):
        return Saver(self.x, *args, env=env, command=("wine", SCR))

    def armed(self, *args):
        saver = self.scr(*args)
        saver.wait_full_screen(WINE_START)
        saver.wait_frames(ARMING_CHANGES)
        return saver

    def assert_picture(self, saver):
        """Grid, shaded balls and the red credit, within a few frames. (The balls'
        colours are drawn at random: not every picture has all three.)"""
        for _ in range(20):
            shot = self.x.screenshot()
            colours = {shot.pixel(x, y) for x in range(0, 800, 3) for y in range(0, 600, 3)}
            credit = {shot.pixel(x, y) for x in range(690, 800) for y in range(575, 596)}
            balls = [any(c[k] > 150 and sum(c) - c[k] < 60 for c in colours) for k in range(3)]
            if (GRID in colours and any(balls)
                    and any(c[0] > 150 and c[1] < 60 for c in credit)):
                return
            saver.wait_frames(1)
        self.fail("no grid, balls and credit in 20 pictures")

    def test_runs_full_screen_with_s_no_argument_and_c(self):
        for args in (["/s"], [], ["/c"]):
            with self.subTest(args=args), self.armed(*args) as saver:
                self.assertEqual(self.x.mode(), (800, 600))
                self.assert_picture(saver)
                self.assertFalse(self.x.cursor_shown())
                # Wine has no vertical blank to wait for: the refresh-rate timer
                # paces, never faster than the 60 Hz mode (unpaced, it ran at
                # thousands a second). How close to 60 it keeps is the
                # benchmark's to say: a loaded machine only slows it down.
                rate = self.x.frame_rate(saver.window(), 2)
                self.assertGreater(rate, 0)
                self.assertLessEqual(rate, 70)
                self.x.xdotool("key", "a")
                self.assertEqual(saver.wait_exit(), 0)
                self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_move_ends_it_only_beyond_four_pixels(self):
        with self.armed("/s") as saver:
            self.x.xdotool("mousemove_relative", "3", "1")
            saver.wait_frames(5)
            self.assertTrue(saver.running())
            self.x.xdotool("mousemove_relative", "3", "2")
            self.assertEqual(saver.wait_exit(), 0)
            self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_preview_request_ends_at_once_leaving_the_mode(self):
        with self.scr("/p", "1234") as saver:
            modes = set()
            wait_until(lambda: modes.add(self.x.mode()) or not saver.running(), WINE_START,
                       "the preview to end by itself")
            self.assertEqual(saver.wait_exit(0), 0)
            self.assertEqual(modes - {None}, {(1024, 768)})

    def test_a_bad_handle_shows_the_box_and_ends_with_status_1(self):
        with self.scr("/p", "abc") as saver:
            box = wait_until(lambda: message_box(self.x), WINE_START, "the error box")
            self.assertTrue(saver.running(), "the box holds the program until it is closed")
            self.assertIsNotNone(box)
            # Real key presses and releases (XTest) until the box, which takes
            # the focus once Wine has shown it, is closed by one: Wine keeps a
            # key whose release it never saw (a synthetic event) down for good.
            saver.press_until_ended("Return", 10, interval=0.3)
            self.assertEqual(saver.wait_exit(), 1)
            self.assertEqual(self.x.mode(), (1024, 768))

    def test_sigkill_of_the_saver_puts_the_mode_back(self):
        with self.scr("/s") as saver:
            saver.wait_full_screen(WINE_START)
            saver.signal(signal.SIGKILL)
            saver.wait_exit()
            wait_until(lambda: self.x.mode() == (1024, 768), 2, "the guard to restore the mode")

    def test_a_second_saver_ends_at_once_and_leaves_the_first(self):
        with self.armed("/s") as first:
            with self.scr("/s") as second:
                self.assertEqual(second.wait_exit(WINE_START), 0)
            first.wait_frames(3)
            self.assertTrue(first.running())
            self.assertEqual(self.x.mode(), (800, 600))
            self.x.xdotool("key", "a")
            self.assertEqual(first.wait_exit(), 0)

    def test_says_once_that_a_timer_paces_the_frames(self):
        with self.armed("/s") as saver:
            wait_until(lambda: "paced by a timer at 60 Hz" in saver.stderr(), 5, "the line")
            self.assertEqual(saver.stderr().count("paced by a timer"), 1)
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
