"""The saver covers the whole screen: every monitor, and the whole of its own
when another client changes that monitor's mode while it runs."""
import subprocess
import unittest

from picture import wait_for_fitted_picture
from xharness import ARMING_CHANGES, CAPTION, Saver, ServerTestCase, stop_process, wait_until

BLACK = (0, 0, 0)


def colours(shot, left, top, width, height, step=13):
    return {shot.pixel(x, y) for x in range(left, left + width, step)
            for y in range(top, top + height, step)}


class ModeChangedByAnotherClientTest(ServerTestCase):
    def test_the_picture_fills_the_new_mode_and_the_desktop_mode_comes_back(self):
        for mode in ("1024x768", "640x480"):
            with self.subTest(mode=mode), Saver(self.x) as saver:
                saver.wait_armed()
                self.x.run("xrandr", "-s", mode)
                size = tuple(map(int, mode.split("x")))
                # As large as the monitor, larger or smaller than the picture,
                # and the picture fitted to it.
                wait_until(lambda: [w[1:3] for w in self.x.windows_named(CAPTION)] == [size], 5,
                           "the saver's window to cover the monitor")

                def shoot():
                    saver.wait_frames(1)
                    return self.x.screenshot()

                self.assertEqual(wait_for_fitted_picture(shoot, size), [])
                self.assertEqual(self.x.mode(), size, "the other client's mode stays")
                self.x.xdotool("key", "space")
                self.assertEqual(saver.wait_exit(), 0)
                self.assertEqual(self.x.mode(), (1024, 768))


def override_redirect_window(display, x, y, width, height):
    """A white window no window manager handles (a pop-up, a notification),
    mapped on top; it lasts as long as the returned connection."""
    import ctypes
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]

    class Attributes(ctypes.Structure):  # XSetWindowAttributes, in Xlib's order
        _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                    ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                    ("cursor", ctypes.c_ulong)]

    xlib.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                             ctypes.POINTER(Attributes)]
    xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    connection = xlib.XOpenDisplay(display.encode())
    window = xlib.XCreateSimpleWindow(connection, xlib.XDefaultRootWindow(connection), x, y,
                                      width, height, 0, 0, 0xFFFFFF)
    attributes = Attributes(override_redirect=1)
    xlib.XChangeWindowAttributes(connection, window, 1 << 9, ctypes.byref(attributes))
    xlib.XMapRaised(connection, window)
    xlib.XSync(connection, 0)
    return connection


class WindowsComingUpTest(ServerTestCase):
    def test_a_window_mapped_or_popped_up_while_it_runs_stays_hidden(self):
        white = (255, 255, 255)
        with Saver(self.x) as saver:
            saver.wait_armed()
            # A plain window (no window manager here: it is mapped on top) and
            # a pop-up a window manager would not handle either.
            other = subprocess.Popen(["xmessage", "-geometry", "300x100+100+100",
                                      "-bg", "white", "Private"], env=self.x.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(stop_process, other)
            wait_until(lambda: self.x.windows_named("xmessage"), 5, "the window")
            popup = override_redirect_window(self.x.display, 450, 300, 200, 100)
            self.assertTrue(popup)
            saver.wait_frames(5)
            shot = self.x.screenshot()
            self.assertNotIn(white, colours(shot, 100, 100, 300, 100, step=7))
            self.assertNotIn(white, colours(shot, 450, 300, 200, 100, step=7))
            self.assertTrue(saver.running())


class TwoMonitorsTest(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.x.run("xrandr", "--addmode", "DUMMY1", "1024x768")
        cls.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0")

    def setUp(self):
        self.desktop = [(1024, 768, 0, 0), (1024, 768, 1024, 0)]
        self.assertEqual(self.x.monitors(), self.desktop)
        # A window on the second monitor, which the saver must hide.
        self.other = subprocess.Popen(["xmessage", "-geometry", "400x300+1300+200", "Private"],
                                      env=self.x.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, self.other)
        wait_until(lambda: self.second_output_colours() != {BLACK}, 5, "the window to show")
        self.x.xdotool("mousemove", "1500", "400")  # over the second monitor

    def second_output_colours(self):
        return colours(self.x.screenshot(), 1024, 0, 1024, 768, step=17)

    def armed_saver(self):
        saver = Saver(self.x)
        wait_until(lambda: self.x.monitors()[0][:2] == (800, 600) or not saver.running(), 10,
                   "the switch to 800x600")
        saver.wait_frames(ARMING_CHANGES)
        return saver

    def test_the_second_monitor_is_black_while_it_runs_and_the_desktop_comes_back(self):
        with self.armed_saver() as saver:
            self.assertEqual(self.x.monitors()[1], self.desktop[1], "its mode is untouched")
            self.assertEqual(self.second_output_colours(), {BLACK})
            self.assertFalse(self.x.cursor_shown(), "the cursor over the second monitor")
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(self.x.monitors(), self.desktop)
        wait_until(lambda: self.second_output_colours() != {BLACK}, 5, "the desktop back there")
        self.assertTrue(self.x.cursor_shown())

    def test_a_move_over_the_second_monitor_ends_it_beyond_four_pixels(self):
        with self.armed_saver() as saver:
            self.x.xdotool("mousemove_relative", "4", "0")
            saver.wait_frames(5)
            self.assertTrue(saver.running())
            self.x.xdotool("mousemove_relative", "5", "0")
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(self.x.monitors(), self.desktop)


if __name__ == "__main__":
    unittest.main()
