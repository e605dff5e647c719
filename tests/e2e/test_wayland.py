"""The saver on a Wayland desktop (sway, headless, 1024x768): natively, and as
an X client of the compositor's Xwayland. The same cases for both paths."""
import os
import signal
import subprocess
import time
import unittest

from picture import wait_for_fitted_picture
from wlharness import (PpmShot, Sway, VirtualKeyboard, assert_lost_as_window_shows,
                       suppress_wayland_leaks)
from harness import CAPTION, PATIENCE, Saver, alive, descendants, stop_process, wait_until

LOST = {"x11": "zorvane: lost the connection to the X server\n",
        "wayland": "zorvane: lost the connection to the Wayland compositor\n"}


SANITIZED = suppress_wayland_leaks()

# Layouts as users set them on the seat's keyboard: the layout (variant,
# group in use), the keys that end the saver and the keys that must not, each
# named by where it sits (a US keyboard's label); a space parts keys pressed
# one after the other. Ctrl with a letter key counts whatever its alphabet; Alt
# combinations and a dead key alone type nothing.
LAYOUTS = [
    ("ru", ("ru",), ["ctrl+c", "a"], ["alt+c"]),  # Ctrl+es, ef
    ("us,ru switched to ru", ("us,ru", None, 1), ["ctrl+c", "a"], ["ctrl+alt+c"]),
    ("gr", ("gr",), ["ctrl+a", "a"], ["alt+a"]),  # alpha
    ("cz", ("cz",), ["ctrl+2", "2"], ["alt+2"]),  # e with caron
    # u with diaeresis, sharp s, AltGr's @; the acute is dead
    ("de", ("de",), ["bracketleft", "ctrl+bracketleft", "minus", "altgr+q"], ["equal"]),
    ("us intl", ("us", "intl"), ["ctrl+a", "apostrophe e"], ["apostrophe"]),
]


class WaylandDesktop:
    """Cases for one path; `env` picks it."""

    env = {}
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.sway = Sway().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.sway.__exit__(None, None, None)

    def saver(self, sway=None):
        return Saver(sway or self.sway, env=self.env)

    def shoot(self, saver, sway=None):
        def shot():
            saver.wait_frames(1)
            return (sway or self.sway).screenshot()
        return shot

    def wait_armed(self, saver):
        self.assertEqual(wait_for_fitted_picture(self.shoot(saver), self.sway.output_size()), [])
        saver.wait_frames(12)

    def key_until_ended(self, saver, sway=None):
        """A key until the saver ends, its status. Each comes from a keyboard
        of its own (wtype), which the saver may not have bound yet; not more
        often than every two seconds: SDL 2.26 can crash on a quick run of
        keymap changes."""
        return saver.end_with(lambda: (sway or self.sway).type("a"), "a key", timeout=20,
                              every=2)

    def move_until_ended(self, saver, dx, dy, sway=None):
        """The same move until the saver ends, its status: the first in a
        surface may only tell it where the pointer is."""
        return saver.end_with(lambda: (sway or self.sway).pointer.move(dx, dy),
                              "a move by (%d, %d)" % (dx, dy))

    def assert_left_nothing(self, helpers):
        wait_until(lambda: not [pid for pid in helpers if alive(pid)], 5,
                   "the saver's helper processes to end")

    def test_the_picture_fills_the_output_and_follows_a_new_mode(self):
        with self.saver() as saver:
            self.assertEqual(wait_for_fitted_picture(self.shoot(saver), (1024, 768)), [])
            x_windows = subprocess.run(["xwininfo", "-root", "-tree"], env=self.sway.env,
                                       capture_output=True, text=True).stdout
            self.assertEqual(CAPTION in x_windows, self.driver == "x11",
                             "an X window only on the Xwayland path")
            if self.driver == "wayland":
                # The output changes mode under the saver: black bars on the sides.
                try:
                    self.sway.swaymsg("output", "HEADLESS-1", "mode", "1280x720")
                    # The saver draws on at the old size until the compositor
                    # tells it the new one, which a loaded compositor may take
                    # many of its frames to do.
                    self.assertEqual(wait_for_fitted_picture(self.shoot(saver), (1280, 720),
                                                             frames=int(40 * PATIENCE)), [])
                finally:
                    self.sway.swaymsg("output", "HEADLESS-1", "mode", "1024x768")
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait_exit(), 0)
            self.assertEqual(saver.stderr(), "")

    def test_a_character_ends_it_and_shift_alone_does_not(self):
        with self.saver() as saver:
            self.wait_armed(saver)
            helpers = descendants(saver.process.pid)
            self.sway.type("-M", "shift", "-m", "shift")
            # No frames to wait for: the seat's only keyboard is wtype's, and
            # its going takes the focus (and so the frames) with it. A Shift
            # that ended the saver would have done so by now; a slow machine
            # can only let this pass, never fail it.
            time.sleep(0.3)
            self.assertTrue(saver.running(), "Shift alone ended the saver")
            self.assertEqual(self.key_until_ended(saver), 0)
            self.assert_left_nothing(helpers)

    def test_keys_of_every_layout_end_it_or_not_by_what_they_type(self):
        # A keyboard of the seat's own, made before the saver starts, as a
        # desktop's is: the saver binds it once and reads real key codes.
        for name, layout, ending, harmless in LAYOUTS:
            for keys in [None] + ending:
                with self.subTest(layout=name, keys=keys or "harmless"), \
                        VirtualKeyboard(self.sway, *layout) as keyboard, \
                        self.saver() as saver:
                    self.wait_armed(saver)
                    if keys is None:
                        keyboard.press(*harmless)
                        saver.wait_frames(5)
                        self.assertTrue(saver.running(), "%s ended it" % harmless)
                        keys = ending[0]
                    keyboard.press(*keys.split())
                    self.assertEqual(saver.wait_exit(), 0, "%s did not end it" % keys)

    def test_a_five_pixel_move_ends_it_and_a_four_pixel_one_does_not(self):
        with self.saver() as saver:
            self.wait_armed(saver)
            self.sway.pointer.move(4, 0)
            saver.wait_frames(3)
            self.assertTrue(saver.running(), "a 4-pixel move ended the saver")
            self.assertEqual(self.move_until_ended(saver, 0, 5), 0)

    def test_a_second_saver_says_so_and_leaves_the_first(self):
        with self.saver() as first:
            self.wait_armed(first)
            with self.saver() as second:
                self.assertEqual(second.wait_exit(), 0)
                self.assertEqual(second.stderr(),
                                 "zorvane: a saver is already running on this display\n")
            self.assertTrue(first.running())
            first.signal(signal.SIGTERM)
            self.assertEqual(first.wait_exit(), 0)

    def test_a_saver_on_the_other_path_says_so_and_leaves_the_first(self):
        # Natively and through Xwayland, one session: one saver, whichever came first.
        other = {"x11": {}, "wayland": {"SDL_VIDEODRIVER": "x11"}}[self.driver]
        with self.saver() as first:
            self.wait_armed(first)
            with Saver(self.sway, env=other) as second:
                self.assertEqual(second.wait_exit(), 0)
                self.assertEqual(second.stderr(),
                                 "zorvane: a saver is already running on this display\n")
            self.assertTrue(first.running())
            first.wait_frames(2)
            first.signal(signal.SIGTERM)
            self.assertEqual(first.wait_exit(), 0)

    def test_the_other_output_is_black_while_it_runs_and_the_desktop_comes_back(self):
        outputs = ("HEADLESS-1", "HEADLESS-2")

        def colours(output):
            shot = own.screenshot(output)
            return {shot.pixel(x, y) for y in range(0, shot.height, 17)
                    for x in range(0, shot.width, 17)}

        with Sway(outputs=2) as own:
            # Another program's window on each: whichever output the saver
            # is not put on has one for its cover to hide.
            for output in outputs:
                self.addCleanup(stop_process, own.people(output))
            desktop = [colours(output) for output in outputs]
            self.assertNotIn({(0, 0, 0)}, desktop, "the desktop's background")
            # From the origin (the focus on another output warped the pointer
            # to its middle) to the second output.
            own.pointer.move(-4096, -4096)
            own.pointer.move(1500, 300)
            with self.saver(own) as saver:
                # The compositor puts the saver on one output; natively, the
                # other is black. (Through Xwayland the compositor places X
                # windows as it likes: the other keeps the desktop, and
                # nothing of ours goes over the picture.)
                def animated():  # frames, not the moment a cover comes up
                    return [o for o in outputs
                            if len({own.raw_screen(o) for _ in range(3)}) == 3 and
                            colours(o) != {(0, 0, 0)}]

                def why():  # what a failure here has to go on
                    return "frames on an output (saver %s, stderr %r; sway's windows: %s)" % (
                        "running" if saver.running() else "ended", saver.stderr(),
                        own.windows())

                shown = wait_until(animated, 5, why)[0]
                other = [o for o in outputs if o != shown][0]
                if self.driver == "wayland":
                    wait_until(lambda: colours(other) == {(0, 0, 0)}, 5,
                               "the other output to go black")

                def shoot():
                    last = own.raw_screen(shown)

                    def new_frame():
                        now = own.raw_screen(shown)
                        return now if now != last else None

                    return PpmShot(wait_until(new_frame, 5, "a new frame on " + shown))

                self.assertEqual(wait_for_fitted_picture(shoot, (1024, 768)), [])
                if self.driver == "wayland" and other == "HEADLESS-2":
                    # Over the cover, small moves are no more than small
                    # moves. (On X, the move there from the saver's window
                    # is one long move.)
                    saver.wait_frames(12)
                    own.pointer.move(3, 0)
                    saver.wait_frames(3)
                    self.assertTrue(saver.running(), "a 3-pixel move on the other output")
                    self.assertEqual(self.move_until_ended(saver, 6, 0, own), 0)
            wait_until(lambda: all(colours(o) != {(0, 0, 0)} for o in outputs), 5,
                       "the desktop back on both")

    def test_an_output_added_while_it_runs_is_black_and_no_cursor_shows(self):
        if self.driver != "wayland":
            self.skipTest("the compositor places X windows on the outputs it chooses")
        # Sway draws its cursor white and black; the picture has no pure white.
        white = (255, 255, 255)
        with Sway() as own:
            with self.saver(own) as saver:
                saver.wait_frames(12)
                self.assertFalse(own.screenshot("HEADLESS-1").shows(white),
                                 "the cursor at start")
                own.swaymsg("create_output")  # HEADLESS-2, right of the first
                wait_until(lambda: own.screenshot("HEADLESS-2").width == 1024, 5,
                           "the new output")
                wait_until(lambda: not own.screenshot("HEADLESS-2").shows((63, 63, 63)), 5,
                           "the new output covered")
                shot = own.screenshot("HEADLESS-2")
                self.assertEqual({shot.pixel(x, y) for x in range(0, 1024, 17)
                                  for y in range(0, 768, 17)}, {(0, 0, 0)})
                saver.wait_frames(3)
                self.assertFalse(own.screenshot("HEADLESS-1").shows(white),
                                 "the cursor over the picture")
                own.pointer.move(1024, 0)  # over the new output
                saver.wait_frames(3)
                self.assertFalse(own.screenshot("HEADLESS-2").shows(white),
                                 "the cursor over the new output")
                self.assertTrue(saver.running())
                self.assertEqual(self.key_until_ended(saver, own), 0)

    def test_a_docking_profile_covers_the_new_outputs_and_keeps_the_picture_on_ours(self):
        """As a laptop's docking profile does on plugging: in one change the
        panel goes to scale 2 and the new output (or two at once) is placed at
        its new right edge, or at the origin with the panel moved right of it.
        The new ones are covered; ours goes on showing the picture, full
        screen."""
        if self.driver != "wayland":
            self.skipTest("the compositor places X windows on the outputs it chooses")
        layouts = {  # how many are plugged, and where the new and the panel go
            "one at the right": (1, ["output HEADLESS-2 position 512 0"]),
            "two at the right": (2, ["output HEADLESS-2 position 512 0",
                                     "output HEADLESS-3 position 1536 0"]),
            "one at the left": (1, ["output HEADLESS-2 position 0 0",
                                    "output HEADLESS-1 position 1024 0"]),
        }
        for layout, (plugged, placed) in layouts.items():
            new = ["HEADLESS-%d" % (2 + k) for k in range(plugged)]
            with self.subTest(layout=layout), Sway() as own:
                with self.saver(own) as saver:
                    saver.wait_frames(12)
                    own.swaymsg("; ".join(["create_output"] * plugged +
                                          ["output HEADLESS-1 scale 2"] + placed))
                    for output in new:
                        wait_until(lambda: own.screenshot(output).width > 0, 5, output)

                    def sampled(output):
                        shot = own.screenshot(output)
                        return {shot.pixel(x, y) for x in range(0, shot.width, 17)
                                for y in range(0, shot.height, 17)}

                    # Sway's grey desktop shows there until a cover comes.
                    wait_until(lambda: all(sampled(o) == {(0, 0, 0)} for o in new), 5,
                               lambda: "the new outputs covered (%s; sway's windows: %s)"
                               % (saver.stderr(), own.windows()))
                    ours = [w for w in own.windows() if w[1] == CAPTION]
                    self.assertEqual([(w[0], w[2]) for w in ours], [("HEADLESS-1", 1)],
                                     "our window, full screen on our output")
                    # Frames still change on ours, and show the grid.
                    shots = [own.raw_screen("HEADLESS-1") for _ in range(3)]
                    self.assertEqual(len(set(shots)), 3, "frames on our output")
                    self.assertTrue(own.screenshot("HEADLESS-1").shows((40, 40, 40)),
                                    "the grid on our output")
                    self.assertTrue(saver.running())
                    self.assertEqual(self.key_until_ended(saver, own), 0)

    def test_it_runs_in_200_mb_of_address_space_without_opengl(self):
        # It draws into shared memory: nothing of OpenGL is loaded, on either
        # path, and a limit that rules out Mesa still lets it run.
        from harness import ZORVANE
        limited = ("sh", "-c", 'ulimit -v 204800 && exec "$0"', ZORVANE)
        if SANITIZED:  # AddressSanitizer alone reserves terabytes of address space
            limited = (ZORVANE,)
        with Saver(self.sway, env=self.env, command=limited) as saver:
            self.wait_armed(saver)
            with open("/proc/%d/maps" % saver.process.pid) as f:
                mapped = f.read()
            for library in ("libEGL", "libGL", "_dri.so", "libLLVM"):
                self.assertNotIn(library, mapped)
            self.assertEqual(self.key_until_ended(saver), 0)
            self.assertEqual(saver.stderr(), "")

    def test_the_compositor_going_away_ends_it_with_one_line(self):
        with Sway() as own:
            with self.saver(own) as saver:
                self.assertEqual(wait_for_fitted_picture(self.shoot(saver, own), (1024, 768)),
                                 [])
                helpers = descendants(saver.process.pid)
                own.kill()
                self.assertEqual(saver.wait_exit(), 1)
                self.assertEqual(saver.stderr(), LOST[self.driver])
                self.assert_left_nothing(helpers)


class XwaylandTest(WaylandDesktop, unittest.TestCase):
    env = {"SDL_VIDEODRIVER": "x11"}
    driver = "x11"


class NativeWaylandTest(WaylandDesktop, unittest.TestCase):
    # The default on a Wayland session, even where Xwayland runs.
    env = {}
    driver = "wayland"

    def test_the_compositor_going_away_as_the_window_shows_ends_it_with_one_line(self):
        assert_lost_as_window_shows(self, Sway)

    def test_without_xwayland_one_saver_still_runs_a_session(self):
        with Saver(self.sway, env={"DISPLAY": ""}) as first:
            self.wait_armed(first)
            with Saver(self.sway, env={"DISPLAY": ""}) as second:
                self.assertEqual(second.wait_exit(), 0)
                self.assertIn("already running", second.stderr())
            self.assertTrue(first.running())


if __name__ == "__main__":
    unittest.main()
