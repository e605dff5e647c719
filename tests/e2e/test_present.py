"""How frames reach the screen: paced by the X server's vertical blank, counted from outside."""
import subprocess
import unittest

from harness import Saver, stop_process, wait_until
from xharness import ServerTestCase


class PacedTest(ServerTestCase):
    def test_frames_follow_the_60_hz_vertical_blank(self):
        # The dummy driver's blank comes 60 times a second; the 10 ms frame timer
        # alone would make 100. A loaded machine can only make frames fewer, so
        # the bound that shows the pacing is the upper one; below it, frames
        # must keep coming, however slowly the machine lets them.
        with Saver(self.x) as saver:
            saver.wait_armed()
            window = saver.window()
            rate = wait_until(lambda: self.x.frame_rate(window, 2), 5, "frames")
            self.assertLessEqual(rate, 70)
            self.assertNotIn("without waiting for the vertical blank", saver.stderr())

    def test_a_window_taking_the_focus_gets_it_back_to_the_saver_and_frames_go_on(self):
        with Saver(self.x) as saver:
            saver.wait_armed()
            window = saver.window()
            other = subprocess.Popen(["xmessage", "-geometry", "200x60+10+10", "other"],
                                     env=self.x.env, stderr=subprocess.DEVNULL)
            try:
                other_window = wait_until(lambda: [w[0] for w in self.x.windows_named("xmessage")],
                                          10, "the other window")[0]
                self.x.xdotool("windowfocus", other_window)
                focus = lambda: self.x.run("xdotool", "getwindowfocus").stdout.decode().strip()
                wait_until(lambda: focus() == str(int(window, 16)), 2, "the focus back")
                # SDL passes a focus change on a moment later; then the frames
                # go on, still paced by the blank.
                rate = wait_until(lambda: self.x.frame_rate(window, 1), 5, "frames again")
                self.assertLessEqual(rate, 70)
                self.assertEqual(self.x.mode(), (800, 600), "the saver keeps the screen")
                self.assertTrue(saver.running())
            finally:
                stop_process(other)


if __name__ == "__main__":
    unittest.main()
