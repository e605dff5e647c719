"""Host-window mode: drawing into the window XScreenSaver names in XSCREENSAVER_WINDOW."""
import signal
import subprocess
import unittest

from picture import wait_for_fitted_picture
from harness import Saver, stop_process
from xharness import HOST_WINDOW, ServerTestCase


class HostWindowTest(ServerTestCase):
    def setUp(self):
        self.assertEqual(self.x.mode(), (1024, 768))
        self.hosts = []

    def tearDown(self):
        for host in self.hosts:
            stop_process(host)

    def host_window(self, width, height):
        host = subprocess.Popen([HOST_WINDOW, str(width), str(height)], env=self.x.env,
                                stdout=subprocess.PIPE, text=True)
        self.hosts.append(host)
        return host.stdout.readline().strip()

    def assert_fills(self, saver, width, height):
        """The picture fitted to the window, as an 800x600 monitor would show
        it; the mode never changes meanwhile."""
        def shoot():
            saver.wait_frames(1)
            self.assertEqual(self.x.mode(), (1024, 768))
            return self.x.screenshot()

        # The host window sits at the screen's origin.
        self.assertEqual(wait_for_fitted_picture(shoot, (width, height)), [])

    def test_fills_a_window_of_any_size_and_ends_on_sigterm(self):
        # Larger than the picture, smaller (XScreenSaver's preview pane), and
        # of another shape, with black bars.
        for width, height in ((1024, 768), (400, 300), (320, 240), (1000, 500)):
            with self.subTest(size=(width, height)):
                window = self.host_window(width, height)
                with Saver(self.x, env={"XSCREENSAVER_WINDOW": window}) as saver:
                    self.assert_fills(saver, width, height)
                    saver.signal(signal.SIGTERM)
                    self.assertEqual(saver.wait_exit(), 0)
                self.assertEqual(self.x.mode(), (1024, 768))
                info = self.x.run("xwininfo", "-id", window).stdout.decode()
                self.assertIn("IsViewable", info, "the host's window stays as the host left it")
                stop_process(self.hosts.pop())

    def test_input_does_not_end_it(self):
        window = self.host_window(640, 480)
        with Saver(self.x, env={"XSCREENSAVER_WINDOW": window}) as saver:
            saver.wait_frames(15)
            self.x.xdotool("mousemove", "100", "100")
            self.x.xdotool("mousemove", "300", "300")
            self.x.xdotool("key", "a")
            saver.wait_frames(5)
            self.assertTrue(saver.running())

    def test_a_window_it_cannot_use_ends_it_with_one_line_and_status_1(self):
        for value in ("abc", "0x1fffff0", "-5", "12.5"):
            with self.subTest(value=value), Saver(self.x, env={"XSCREENSAVER_WINDOW": value}) as s:
                self.assertEqual(s.wait_exit(), 1)
                self.assertEqual(s.stderr().count("\n"), 1, s.stderr())
                self.assertIn("XSCREENSAVER_WINDOW", s.stderr())
                self.assertEqual(self.x.mode(), (1024, 768))


if __name__ == "__main__":
    unittest.main()
