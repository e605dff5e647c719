"""The saver covers the whole screen: every monitor, and the whole of its own
when another client changes that monitor's mode while it runs."""
import re
import signal
import subprocess
import sys
import time
import unittest

from picture import wait_for_fitted_picture
from harness import ARMING_CHANGES, CAPTION, Saver, stop_process, wait_until
from xharness import DESKTOP, OtherClient, ServerTestCase, TurnableXServer

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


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
                # The grabs are taken again after a mode change.
                self.assertEqual(saver.press_until_ended("space"), 0)
                self.assertEqual(self.x.mode(), (1024, 768))


class WindowsComingUpTest(ServerTestCase):
    def test_a_window_mapped_or_popped_up_while_it_runs_stays_hidden(self):
        with Saver(self.x) as saver:
            saver.wait_armed()
            # A plain window (no window manager here: it is mapped on top) and
            # a pop-up a window manager would not handle either.
            other = subprocess.Popen(["xmessage", "-geometry", "300x100+100+100",
                                      "-bg", "white", "Private"], env=self.x.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(stop_process, other)
            wait_until(lambda: self.x.windows_named("xmessage"), 5, "the window")
            popups = OtherClient(self.x.display)
            self.addCleanup(popups.close)
            popups.popup(450, 300, 200, 100)
            saver.wait_frames(5)
            shot = self.x.screenshot()
            self.assertNotIn(WHITE, colours(shot, 100, 100, 300, 100, step=7))
            self.assertNotIn(WHITE, colours(shot, 450, 300, 200, 100, step=7))
            self.assertTrue(saver.running())


class OtherClientsTest(ServerTestCase):
    """What another program can do to the saver's window while it runs; the
    same cases run under a window manager (test_desktop)."""

    def setUp(self):
        self.other = OtherClient(self.x.display)
        self.addCleanup(self.other.close)

    def test_a_window_that_keeps_raising_itself_stays_hidden(self):
        with Saver(self.x) as saver:
            saver.wait_armed()
            pest = self.other.popup(200, 150, 300, 200)
            for _ in range(20):  # as a window raising itself every 50 ms does
                time.sleep(0.05)
                self.other.call("XRaiseWindow", pest)
            saver.wait_frames(3)
            self.assertNotIn(WHITE, colours(self.x.screenshot(), 200, 150, 300, 200, step=7))
            self.assertEqual(saver.press_until_ended("a"), 0)
        self.assertEqual(self.x.mode(), (1024, 768))

    def test_its_window_unmapped_or_destroyed_it_ends_and_the_mode_comes_back(self):
        # Nothing of it would show and nothing would reach it: never left
        # running unseen.
        for request in ("XUnmapWindow", "XDestroyWindow"):
            with self.subTest(request=request), Saver(self.x) as saver:
                saver.wait_armed()
                self.other.call(request, saver.window())
                self.assertEqual(saver.wait_exit(), 0)
                self.assertEqual(self.x.mode(), (1024, 768))


class ServerOwnSaverTest(ServerTestCase):
    """The X server's own screen saver, on its defaults (blanking preferred)
    or with its own window, turning on while the saver shows: it must neither
    blank the monitors (on real hardware they go dark) nor show, and its
    settings stay the user's."""

    def setUp(self):
        self.watcher = OtherClient(self.x.display)
        self.addCleanup(self.watcher.close)
        self.addCleanup(self.x.run, "xset", "s", "0", "s", "blank")

    def settings(self):
        return re.search(r"Screen Saver:.*?cycle:\s+\d+", self.x.run("xset", "q").stdout.decode(),
                         re.S)[0]

    def test_it_never_blanks_or_shows_while_the_saver_runs_and_is_the_users_after(self):
        for blanking, kind in (("blank", "blanked"), ("noblank", "internal")):
            with self.subTest(blanking=blanking):
                self.x.run("xset", "s", "1", "s", blanking)
                found = self.settings()
                with Saver(self.x) as saver:
                    saver.wait_armed()
                    # Idle past its time while the saver shows.
                    wait_until(lambda: self.watcher.idle_seconds() >= 2, 10, "idleness")
                    state = self.watcher.server_saver()
                    self.assertTrue(state[0] != "on" or state[1] == "external", state)
                    self.x.xdotool("key", "a")
                    self.assertEqual(saver.wait_exit(), 0)
                # The server's own again (its state may be on once more, a
                # second after the key).
                self.assertEqual(self.watcher.server_saver()[1], kind)
                self.assertEqual(self.settings(), found)

    def test_one_already_on_when_the_saver_starts_stops_blanking_without_touching_idle_time(self):
        # As xss-lock starts it: the server's saver has just turned on.
        self.x.run("xset", "s", "600", "s", "blank")
        self.x.run("xset", "s", "activate")
        self.assertEqual(self.watcher.server_saver(), ("on", "blanked"))
        idle = self.watcher.idle_seconds()
        with Saver(self.x) as saver:
            saver.wait_armed()
            self.assertEqual(self.watcher.server_saver(), ("on", "external"))
            # Not by input: the user's idle time runs on (their power saving
            # comes after its own time).
            self.assertGreaterEqual(self.watcher.idle_seconds(), idle)
            # Ended without the user (a signal): the server's saver is its
            # own again.
            saver.signal(signal.SIGTERM)
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(self.watcher.server_saver()[1], "blanked")


class FocusGivenBackTest(ServerTestCase):
    """No window manager: the keyboard focus is what the programs set, and the
    saver's windows going away must not leave it at None."""

    def test_the_focus_comes_back_as_found_however_it_ends(self):
        other = OtherClient(self.x.display)
        self.addCleanup(other.close)
        window = other.popup(0, 0, 200, 100)
        self.addCleanup(other.call, "XDestroyWindow", window)
        for found in (window, 1):
            for ending in ("key", "signal"):
                with self.subTest(found=found, ending=ending):
                    other.set_focus(found)
                    with Saver(self.x) as saver:
                        saver.wait_armed()
                        if ending == "key":
                            self.x.xdotool("key", "a")
                        else:
                            saver.signal(signal.SIGTERM)
                        self.assertEqual(saver.wait_exit(), 0)
                    self.assertEqual(other.focus(), found)
        # Gone meanwhile: the window under the pointer has it.
        other.set_focus(window)
        with Saver(self.x) as saver:
            saver.wait_armed()
            other.call("XUnmapWindow", window)
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(other.focus(), 1)


class ScreenLargerThanMonitorTest(ServerTestCase):
    """A screen larger than its monitor: set so (xrandr --fb), or panned
    over (xrandr --panning). The saver's mode leaves it as it was."""

    def tearDown(self):
        self.x.run("xrandr", "--output", "DUMMY0", "--mode", "1024x768", "--panning", "0x0")
        self.x.run("xrandr", "--fb", "1024x768")

    def panning(self):
        found = re.search(r"Panning:\s+(\S+)", self.x.run("xrandr", "--verbose").stdout.decode())
        return found and found[1]

    def test_its_size_and_panning_come_back(self):
        for setting in (["--fb", "1600x1200"], ["--output", "DUMMY0", "--panning", "1600x1200"]):
            for ending in ("key", "signal"):
                with self.subTest(setting=setting, ending=ending):
                    self.x.run("xrandr", *setting)
                    found = (self.x.mode(), self.panning())
                    with Saver(self.x) as saver:
                        saver.wait_armed()
                        if ending == "key":
                            self.x.xdotool("key", "a")
                        else:
                            saver.signal(signal.SIGTERM)
                        self.assertEqual(saver.wait_exit(), 0)
                    self.assertEqual((self.x.mode(), self.panning()), found)
                    self.tearDown()


class UnlistedMonitorAtOriginTest(ServerTestCase):
    """A monitor lit at the screen's origin that reports itself disconnected
    (a display switched away on a KVM, still lit; `non-desktop` makes the
    dummy driver say so), the connected primary beside it: the saver's mode
    goes on the connected one, under its window, and the other is covered."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.x.run("xrandr", "--addmode", "DUMMY1", "1024x768")
        cls.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--left-of", "DUMMY0")
        cls.x.run("xrandr", "--output", "DUMMY1", "--set", "non-desktop", "1")

    def layout(self):
        return [line for line in self.x.run("xrandr").stdout.decode().splitlines()
                if line.startswith(("Screen", "DUMMY0 ", "DUMMY1 "))]

    def test_the_mode_goes_where_the_window_is_and_everything_comes_back(self):
        found = self.layout()
        self.assertIn("DUMMY1 disconnected 1024x768+0+0", "\n".join(found))
        self.addCleanup(stop_process, self.x.people(100, 100))
        for ending in ("key", "signal"):
            with self.subTest(ending=ending), Saver(self.x) as saver:
                wait_until(lambda: (800, 600, 1024, 0) in self.x.monitors()
                           or not saver.running(), 10, "the switch to 800x600 on DUMMY0")
                saver.wait_frames(ARMING_CHANGES)
                self.assertEqual(sorted(self.x.monitors()),
                                 [(800, 600, 1024, 0), (1024, 768, 0, 0)])
                self.assertEqual(colours(self.x.screenshot(), 0, 0, 1024, 768, step=17), {BLACK})
                if ending == "key":
                    self.x.xdotool("key", "a")
                else:
                    saver.signal(signal.SIGTERM)
                self.assertEqual(saver.wait_exit(), 0)
            self.assertEqual(self.layout(), found)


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
        self.addCleanup(stop_process, self.x.people(1300, 200))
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
        wait_until(lambda: DESKTOP in self.second_output_colours(), 5, "the desktop back there")
        self.assertTrue(self.x.cursor_shown())

    def test_a_move_over_the_second_monitor_ends_it_beyond_four_pixels(self):
        with self.armed_saver() as saver:
            self.x.xdotool("mousemove_relative", "4", "0")
            saver.wait_frames(5)
            self.assertTrue(saver.running())
            self.assertEqual(saver.move_until_ended(5, 0), 0)
        self.assertEqual(self.x.monitors(), self.desktop)

    def test_a_cover_destroyed_by_another_client_comes_back_and_it_still_ends(self):
        # The saver's own calls on the lost window then fail (BadWindow):
        # neither the failure nor the loss may stop it.
        other = OtherClient(self.x.display)
        self.addCleanup(other.close)
        for ending in ("key", "SIGTERM"):
            with self.subTest(ending=ending), self.armed_saver() as saver:
                cover = wait_until(lambda: [w[0] for w in self.x.windows_of("zorvane")
                                            if w[1:] == self.desktop[1]], 5, "the cover")[0]
                other.call("XDestroyWindow", cover)
                other.popup(100, 100, 50, 50)  # and the saver raises its windows
                wait_until(lambda: self.second_output_colours() == {BLACK}, 5,
                           "the second monitor covered again")
                saver.wait_frames(3)
                if ending == "key":
                    # The grabs are taken again as the windows come back.
                    self.assertEqual(saver.press_until_ended("a"), 0)
                else:
                    saver.signal(signal.SIGTERM)
                    self.assertEqual(saver.wait_exit(), 0)
            self.assertEqual(self.x.monitors(), self.desktop)


class MonitorsComingAndGoingTest(ServerTestCase):
    """A second monitor switched on or off while the saver runs: the jump of
    the pointer that makes is no move of the user's."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.x.run("xrandr", "--addmode", "DUMMY1", "1024x768")

    def tearDown(self):
        self.x.run("xrandr", "--output", "DUMMY1", "--off")
        self.x.run("xrandr", "--output", "DUMMY0", "--mode", "1024x768", "--pos", "0x0")

    def test_a_monitor_switched_on_never_ends_it_and_lies_beside_the_desktop_after(self):
        # Where the new monitor will be: a window of another program's.
        self.addCleanup(stop_process, self.x.people(1300, 200))
        for pointer in ((0, 0), (400, 300), (799, 599)):
            with self.subTest(pointer=pointer):
                self.x.xdotool("mousemove", *map(str, pointer))
                with Saver(self.x) as saver:
                    saver.wait_armed()
                    self.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768",
                               "--right-of", "DUMMY0")
                    saver.wait_frames(10)
                    self.assertTrue(saver.running())
                    wait_until(lambda: colours(self.x.screenshot(), 1100, 0, 700, 768, step=17)
                               == {BLACK}, 5, "the new monitor covered")
                    # The grabs are taken again after a monitor change.
                    self.assertEqual(saver.press_until_ended("a"), 0)
                # Right of the desktop's monitor, as the user placed it.
                self.assertEqual(self.x.monitors(), [(1024, 768, 0, 0), (1024, 768, 1024, 0)])
                self.tearDown()

    def test_a_monitor_plugged_in_leaves_the_mode_and_overlaps_nothing(self):
        self.addCleanup(stop_process, self.x.people(1300, 200))
        with Saver(self.x) as saver:
            saver.wait_armed()
            self.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768",
                       "--right-of", "DUMMY0")
            wait_until(lambda: colours(self.x.screenshot(), 900, 0, 900, 768, step=17)
                       == {BLACK}, 5, "the new monitor covered")
            saver.wait_frames(10)
            self.assertEqual(self.x.monitors(), [(800, 600, 0, 0), (1024, 768, 800, 0)])
            # Another program's mode meanwhile is followed, and undone at the end.
            self.x.run("xrandr", "--output", "DUMMY0", "--mode", "640x480")
            saver.wait_frames(10)
            self.assertEqual(self.x.monitors()[0], (640, 480, 0, 0))
            self.assertEqual(saver.press_until_ended("a"), 0)
        self.assertEqual(self.x.monitors(), [(1024, 768, 0, 0), (1024, 768, 1024, 0)])
        self.assertEqual(self.x.mode(), (2048, 768))

    def test_a_monitor_switched_off_under_the_pointer_never_ends_it(self):
        self.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0")
        self.x.xdotool("mousemove", "1500", "400")
        with Saver(self.x) as saver:
            wait_until(lambda: self.x.monitors()[0][:2] == (800, 600) or not saver.running(), 10,
                       "the switch to 800x600")
            saver.wait_frames(ARMING_CHANGES)
            self.x.run("xrandr", "--output", "DUMMY1", "--off")
            saver.wait_frames(10)
            self.assertTrue(saver.running())
            # Back from the right edge it was pushed to. A move read together
            # with the monitor change may rightly count as that change's own:
            # the user goes on moving.
            self.assertEqual(saver.move_until_ended(-10, 0), 0)
        self.assertEqual(self.x.monitors(), [(1024, 768, 0, 0)])


class TurnedMonitorTest(ServerTestCase):
    """A monitor turned to portrait, upside down or mirrored whose modes include
    800x600 is taken in that mode as it is turned there (listed as 600x800 on
    a portrait one), the picture upright and fitted, and given back as it was
    found (mode, rotation, reflection) however the saver ends."""

    server = TurnableXServer

    def test_taken_turned_and_given_back_however_it_ends(self):
        turns = {
            "left": (("--rotate", "left"), (600, 800)),
            "right, mirrored": (("--rotate", "right", "--reflect", "x"), (600, 800)),
            "inverted": (("--rotate", "inverted"), (800, 600)),
        }
        endings = {
            "key": lambda saver: self.assertEqual(saver.press_until_ended("space"), 0),
            "SIGTERM": lambda saver: (saver.signal(signal.SIGTERM), saver.wait_exit()),
            "SIGKILL": lambda saver: (saver.signal(signal.SIGKILL), saver.wait_exit()),
        }

        def take_and_end(how, size, end):
            self.x.start_nested()
            self.x.turn(*how)
            found = self.x.layout()
            with Saver(self.x) as saver:
                saver.wait_armed(mode=size)

                def shoot():
                    saver.wait_frames(1)
                    return self.x.screenshot()

                self.assertEqual(wait_for_fitted_picture(shoot, size), [])
                end(saver)
            # After a SIGKILL, from the watchdog.
            wait_until(lambda: self.x.layout() == found, 5,
                       "the monitor as it was found: " + found)

        for turned, (how, size) in turns.items():
            for ending, end in endings.items():
                with self.subTest(turned=turned, ending=ending):
                    try:
                        take_and_end(how, size, end)
                    except Exception:
                        # Xephyr stands in for the turned monitor; when it
                        # dies during the round, the round says nothing
                        # of the saver and is played once more on a new one.
                        crash = self.x.nested_crash()
                        if crash is None:
                            raise
                        sys.stderr.write("Xephyr crashed; once more:\n" + crash)
                        take_and_end(how, size, end)


if __name__ == "__main__":
    unittest.main()
