"""Failures a user can meet: a bad preview handle, a display without 800x600, no display."""
import os
import signal
import subprocess
import unittest


from harness import (CAPTION, PATIENCE, Saver, ZORVANE, alive, descendants, keep_doing,
                     wait_until)
from xharness import ServerTestCase, XServer, message_box


def close_box(x, box):
    """Return on the error box until it has gone: it takes keys a moment after
    it shows. Again only once the last one has had ample time to close it: a
    Return after the box has gone would reach the saver."""
    keep_doing(lambda: x.xdotool("key", "--window", box, "Return", check=False),
               lambda: message_box(x) is None, 10, "the box to close", every=PATIENCE)


class BadPreviewHandleTest(ServerTestCase):
    def test_reports_the_handle_and_ends_with_status_1_once_the_box_is_closed(self):
        for handle, text in (("abc", "'abc' is not a valid integer value."),
                             ("-5", "Range check error.")):
            with self.subTest(handle=handle), Saver(self.x, "/p", handle) as saver:
                box = wait_until(lambda: message_box(self.x), 10, "the error box")
                self.assertIn(text, saver.stderr())
                self.assertTrue(saver.running(), "the box holds the program until it is closed")
                self.assertEqual(self.x.mode(), (1024, 768))
                # A box takes keys a moment after it shows.
                self.assertEqual(saver.end_with(lambda: self.x.xdotool(
                    "key", "--window", box, "Return", check=False), "Return on the box"), 1)
                self.assertEqual(self.x.mode(), (1024, 768))

    def test_an_ending_signal_closes_the_box_and_ends_it(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name), Saver(self.x, "/p", "abc") as saver:
                wait_until(lambda: message_box(self.x), 10, "the error box")
                saver.signal(number)
                self.assertEqual(saver.wait_exit(1), 1, "the handle was still bad")
                wait_until(lambda: message_box(self.x) is None, 2, "the box to go")
                self.assertEqual(self.x.mode(), (1024, 768))


class NoSuchModeTest(ServerTestCase):
    with_800x600 = False

    def test_says_so_keeps_the_desktop_mode_and_keeps_running(self):
        self.assertFalse(self.x.offers_mode(800, 600))
        with Saver(self.x) as saver:
            box = wait_until(lambda: message_box(self.x), 10, "the error box")
            # The text ends in ")": no full stop is added.
            self.assertIn("Display mode cannot be changed (800x600 32bit)\n", saver.stderr())
            self.assertEqual(self.x.mode(), (1024, 768))
            # The saver's own window: borderless, 800x602, centred on the desktop,
            # with the program's 32x32 icon.
            windows = [w for w in self.x.windows_named(CAPTION) if w[1] == 800]
            self.assertEqual([w[1:] for w in windows], [(800, 602, 112, 83)])
            icon = self.x.run("xprop", "-id", windows[0][0], "_NET_WM_ICON").stdout.decode()
            self.assertIn("Icon (32 x 32)", icon)
            self.x.xdotool("mousemove", "512", "384")  # over the saver's window, for the keys
            close_box(self.x, box)
            self.assertTrue(saver.running())
            self.assertEqual(self.x.mode(), (1024, 768))

            # Frames run without a picture; once ten have passed a key ends it.
            self.assertEqual(saver.press_until_ended("space", interval=0.1), 0)
            self.assertEqual(self.x.mode(), (1024, 768))

    def test_sigterm_closes_the_box_and_ends_it(self):
        with Saver(self.x) as saver:
            wait_until(lambda: message_box(self.x), 10, "the error box")
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait_exit(1), 0)
            wait_until(lambda: message_box(self.x) is None, 2, "the box to go")
            self.assertEqual(self.x.mode(), (1024, 768))


    def test_moves_outside_the_window_count_while_a_button_pressed_over_it_is_held(self):
        self.x.xdotool("mousemove", "512", "384")
        with Saver(self.x) as saver:
            box = wait_until(lambda: message_box(self.x), 10, "the error box")
            close_box(self.x, box)
            self.x.xdotool("mousedown", "1")  # over the saver's window, which is not full screen
            corners = iter(((5, 5), (1015, 760)) * 1000)

            def ended_by_drag():
                # Both corners lie outside the window: only a captured pointer is seen there.
                self.x.xdotool("mousemove", *map(str, next(corners)))
                return not saver.running()

            try:
                # The box gone, the saver is armed after ten ticks of its frame
                # timer; nothing shows them (it draws nothing without its mode).
                wait_until(ended_by_drag, 30, "a drag outside the window to end the saver",
                           interval=0.05)
            finally:
                self.x.xdotool("mouseup", "1")
            self.assertEqual(saver.wait_exit(), 0)


class NoRandRTest(ServerTestCase):
    """A server without XRandR (some VNC and remote-desktop servers): no mode
    to switch to, said in the saver's own words, not Xlib's."""

    server_arguments = ("-extension", "RANDR")

    def test_says_so_in_its_own_words_once_and_keeps_running(self):
        with Saver(self.x) as saver:
            box = wait_until(lambda: message_box(self.x), 10, "the error box")
            self.x.xdotool("mousemove", "512", "384")  # over the saver's window, for the keys
            close_box(self.x, box)
            self.assertTrue(saver.running())
            self.assertEqual(saver.press_until_ended("space", interval=0.1), 0)
            self.assertEqual(saver.stderr(),
                             "zorvane: the X server's RANDR extension is missing\n"
                             "zorvane: Display mode cannot be changed (800x600 32bit)\n")


class DeathDuringABoxTest(ServerTestCase):
    with_800x600 = False

    def test_sigkill_of_the_saver_leaves_no_window_box_or_watchdog(self):
        for args in ((), ("/p", "abc")):
            with self.subTest(args=args), Saver(self.x, *args) as saver:
                wait_until(lambda: message_box(self.x), 10, "the error box")
                left = descendants(saver.process.pid)
                self.assertGreaterEqual(len(left), 2, "the watchdog and the box's process")
                saver.signal(signal.SIGKILL)
                saver.wait_exit(2)
                wait_until(lambda: not self.x.windows_named(CAPTION), 2,
                           "the saver's window and the box to go")
                wait_until(lambda: not any(alive(pid) for pid in left), 2,
                           "the box's process and the watchdog to end")
                self.assertEqual(self.x.mode(), (1024, 768))


def describe(pids):
    """What each live process of `pids` runs and where it waits, for a failure's message."""
    found = []
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            with open("/proc/%d/wchan" % pid) as f:
                waiting = f.read()
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError):
            continue
        found.append("%d %s (%s, %s)" % (pid, command, state, waiting))
    return "; ".join(found) or "nothing"


class ServerLossTest(unittest.TestCase):
    """The X server goes away under the saver (a logout, a crash)."""

    def assert_ends_at_once(self, *args, box=False):
        with XServer() as x:
            saver = Saver(x, *args)
            try:
                if box:
                    wait_until(lambda: message_box(x), 10, "the error box")
                else:
                    saver.wait_armed()
                left = descendants(saver.process.pid)
                os.kill(x.process.pid, signal.SIGKILL)
                # A deadline, not a timing: a saver that waited on the dead
                # server would never end at all.
                try:
                    status = saver.wait_exit(5)
                except AssertionError as error:
                    raise AssertionError("%s; stderr: %r; still there: %s" % (
                        error, saver.stderr(), describe([saver.process.pid, *left])))
                self.assertEqual(status, 1)
                self.assertEqual(saver.stderr().splitlines()[-1],
                                 "zorvane: lost the connection to the X server")
                wait_until(lambda: not any(alive(pid) for pid in left), 2,
                           "the watchdog and any box process to end")
            finally:
                saver.stop()

    def test_a_running_saver_ends_with_one_line_and_status_1(self):
        self.assert_ends_at_once()

    def test_a_saver_showing_an_error_box_ends_too(self):
        self.assert_ends_at_once("/p", "abc", box=True)


class NoDisplayTest(unittest.TestCase):
    def test_says_there_is_no_display_and_fails(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                                 "SDL_VIDEODRIVER")}
        result = subprocess.run([ZORVANE], env=env, capture_output=True, timeout=10)
        self.assertNotEqual(result.returncode, 0)
        lines = result.stderr.decode().strip().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("cannot open the display", lines[0])


if __name__ == "__main__":
    unittest.main()
