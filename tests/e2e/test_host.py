"""Host-window mode: drawing into the window XScreenSaver names in XSCREENSAVER_WINDOW."""
import signal
import subprocess
import unittest

from xharness import HOST_WINDOW, Saver, ServerTestCase, stop_process, wait_until

GRID = (40, 40, 40)
BLACK = (0, 0, 0)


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

    def wait_for_picture(self, saver, looks_right, what):
        """Pictures until one looks right; the mode never changes meanwhile."""
        for _ in range(30):
            saver.wait_frames(1)
            self.assertEqual(self.x.mode(), (1024, 768))
            if looks_right(self.x.screenshot()):
                return
        self.fail("no picture with " + what)

    def test_draws_centred_at_full_size_in_a_larger_window_and_ends_on_sigterm(self):
        window = self.host_window(1024, 768)
        with Saver(self.x, env={"XSCREENSAVER_WINDOW": window}) as saver:
            # 800x600 centred on 1024x768: its origin at (112, 84), black around it.
            self.wait_for_picture(
                saver, lambda shot: (shot.pixel(112 + 40, 84) == GRID and
                                     shot.pixel(112, 84) == BLACK and
                                     shot.pixel(50, 50) == BLACK and
                                     shot.pixel(1000, 750) == BLACK),
                "the grid centred on black")
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(self.x.mode(), (1024, 768))
        info = self.x.run("xwininfo", "-id", window).stdout.decode()
        self.assertIn("IsViewable", info, "the host's window stays as the host left it")

    def test_scales_the_picture_down_into_a_small_window(self):
        window = self.host_window(320, 240)

        def grid_and_balls(shot):
            pixels = [shot.pixel(x, y) for y in range(240) for x in range(320)]
            # Shrunk 2.5 times, the grid's lines are averaged into dimmer grey ones.
            grey = [p for p in pixels if p[0] == p[1] == p[2] and 5 < p[0] <= 40]
            coloured = [p for p in pixels if max(p) > 100 and p != (255, 255, 255)]
            # The host's white would show where nothing was drawn.
            return (len(grey) > 2000 and len(coloured) > 200 and
                    (255, 255, 255) not in pixels)

        with Saver(self.x, env={"XSCREENSAVER_WINDOW": window}) as saver:
            self.wait_for_picture(saver, grid_and_balls, "grid and balls inside 320x240")
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait_exit(), 0)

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
