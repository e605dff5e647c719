"""How frames reach the screen: paced by the X server's vertical blank, counted from outside."""
import unittest

from xharness import Saver, ServerTestCase


class PacedTest(ServerTestCase):
    def test_frames_follow_the_60_hz_vertical_blank(self):
        # The dummy driver's blank comes 60 times a second; the 10 ms frame timer
        # alone would make 100. Wide bounds: paced, neither racing nor stalled.
        with Saver(self.x) as saver:
            saver.wait_armed()
            rate = self.x.frame_rate(saver.window(), 2)
            self.assertGreaterEqual(rate, 40)
            self.assertLessEqual(rate, 70)
            self.assertNotIn("without waiting for the vertical blank", saver.stderr())


if __name__ == "__main__":
    unittest.main()
