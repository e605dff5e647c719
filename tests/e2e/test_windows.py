"""The Windows saver (zorvane.scr, cross-built) under Wine on a real X server:
Wine's display driver switches the X screen's mode for it."""
import glob
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from harness import ARMING_CHANGES, CAPTION, Saver, keep_doing, stop_process, wait_until
from xharness import ServerTestCase, message_box

SCR = os.environ.get("ZORVANE_SCR", "zorvane.scr")
OTHER = os.environ.get("OTHER_PROGRAM", "other-program.exe")
GRID = (40, 40, 40)
BLACK = (0, 0, 0)
WINE_START = 20 # seconds: a cold Wine start can take a while


def colours(shot, left, top, width, height, step=3):
    return {shot.pixel(x, y) for x in range(left, left + width, step)
            for y in range(top, top + height, step)}


class WineTestCase(ServerTestCase):
    """One X server and one Wine session for the class."""

    @classmethod
    def prepare_server(cls):
        """What the server offers before Wine first looks at it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.prepare_server()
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

    def wine(self, *args):
        # Into files, not pipes: the first program of a Wine session starts
        # Wine's own processes, which inherit its output and keep a pipe open.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(["wine", *args], env=self.x.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, check=False, timeout=60)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())

    def processes(self):
        """{Windows image name: [process ids]} in this Wine session."""
        listing = self.wine("wmic", "process", "get", "name,processid").stdout.decode("utf-16")
        found = {}
        for line in listing.splitlines()[1:]:
            fields = line.split()
            if len(fields) == 2:
                found.setdefault(fields[0], []).append(int(fields[1]))
        return found

    def desktop_back(self):
        return self.x.mode() == (1024, 768)

    def setUp(self):
        # A saver ended by a signal (a test that failed) gets its mode back from
        # its guard, a moment later.
        wait_until(self.desktop_back, 5, "the desktop mode")
        self.x.xdotool("mousemove", "0", "0")

    def tearDown(self):
        # A test that left the saver's mode behind (no guard put it back)
        # fails here, and the next one starts from the desktop's mode: one
        # failure, not one for every test after it.
        try:
            wait_until(self.desktop_back, 5, "the desktop mode after the test")
        except AssertionError:
            self.x.run("xrandr", "--output", "DUMMY0", "--mode", "1024x768", check=False)
            raise

    def scr(self, *args, env=None):
        return Saver(self.x, *args, env=env, command=("wine", SCR))

    def armed(self, *args):
        saver = self.scr(*args)
        saver.wait_full_screen(WINE_START)
        saver.wait_frames(ARMING_CHANGES)
        return saver

    def other(self, *args):
        """What another program does (tests/windows/OtherProgram.cpp); its status."""
        done = self.wine(OTHER, *args)
        return done.returncode


MAGENTA = (255, 0, 255)  # the pop-up's colour


class Popup:
    """Another program's topmost magenta window at (100, 100), 300 x 120, that
    takes the foreground (a "popup", or a "pest" that then puts itself on top
    again for a second) or is shown as a notification is, without it (a
    "notice"), and counts the keys and clicks it receives."""

    def __init__(self, server, kind="popup"):
        self.kind = kind
        self.process = subprocess.Popen(["wine", OTHER, kind], env=server.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.decode().strip())

    def wait_shown(self):
        """Until it has the foreground (a notice: until it shows)."""
        said = "shown" if self.kind == "notice" else "foreground"
        wait_until(lambda: not self.lines.empty() and self.lines.get() == said, WINE_START,
                   "the %s to say %s" % (self.kind, said))

    def received(self):
        """Closes it; {"keys": N, "releases": R, "clicks": M}: the keys pressed
        and released and the buttons pressed that it received."""
        self.process.stdin.close()
        said = wait_until(lambda: not self.lines.empty() and self.lines.get(), 10,
                          "the pop-up's count").split()
        self.process.wait(10)
        return {said[k]: int(said[k + 1]) for k in range(0, len(said), 2)}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            stream.close()


class WindowsSaverTest(WineTestCase):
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
            self.assertEqual(saver.move_until_ended(3, 2), 0)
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
            self.assertEqual(saver.press_until_ended("Return", interval=0.3), 1)
            self.assertEqual(self.x.mode(), (1024, 768))

    def saver_and_guard(self):
        """The process ids of the saver and of its guard, which runs from the
        same file: the guard is the saver's child."""
        listing = self.wine("wmic", "process", "get", "name,parentprocessid,processid")
        rows = [line.split() for line in listing.stdout.decode("utf-16").splitlines()[1:]]
        ours = [(int(r[1]), int(r[2])) for r in rows if len(r) == 3 and r[0] == "zorvane.scr"]
        pids = {pid for _, pid in ours}
        guards = [pid for parent, pid in ours if parent in pids]
        savers = [pid for pid in pids if pid not in guards]
        return savers, guards

    def test_forced_endings_of_the_saver_put_the_mode_back(self):
        """Task Manager's End task and taskkill /f /pid end a process at once, as
        a SIGKILL of Wine's process does; the guard puts the mode back then. It
        runs from the saver's own file, also where the temporary folder is
        missing."""
        endings = {
            "SIGKILL": lambda saver: saver.signal(signal.SIGKILL),
            "taskkill /f /pid": lambda saver: self.wine(
                "taskkill", "/f", "/pid", str(self.saver_and_guard()[0][0])),
        }
        for env in ({}, {"TMP": "C:\\no such folder", "TEMP": "C:\\no such folder"}):
            for name, end in endings.items():
                with self.subTest(ending=name, env=env):
                    saver = self.scr("/s", env=env)
                    with saver:
                        saver.wait_full_screen(WINE_START)
                        saver.wait_frames(ARMING_CHANGES)
                        savers, guards = self.saver_and_guard()
                        self.assertEqual((len(savers), len(guards)), (1, 1))
                        end(saver)
                        saver.wait_exit()
                        # The guard says on the saver's stderr what it asked and saw.
                        wait_until(lambda: self.x.mode() == (1024, 768), 5,
                                   lambda: "the guard to restore the mode; stderr: "
                                   + saver.stderr())
                        wait_until(lambda: self.saver_and_guard() == ([], []), 5,
                                   "the guard to end")
                        self.assertRegex(saver.stderr(),
                                         r"asked for \d+ time\(s\), last answer 0, restored")

    def test_a_saver_deeper_than_260_characters_has_its_guard(self):
        """Paths once stopped at 260 characters (MAX_PATH), and starting a
        program still does where long paths are not enabled; a saver installed
        deeper still starts its guard, which puts the mode back after a kill."""
        folder = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        windows = "C:"
        while len(windows) < 280:
            folder = os.path.join(folder, "a folder with a rather long name")
            windows += "\\a folder with a rather long name"
        os.makedirs(folder, exist_ok=True)
        shutil.copy(SCR, os.path.join(folder, "zorvane.scr"))
        saver = Saver(self.x, "/s", command=("wine", os.path.join(folder, "zorvane.scr")))
        with saver:
            saver.wait_full_screen(WINE_START)
            saver.wait_frames(ARMING_CHANGES)
            self.assertNotIn("no mode guard", saver.stderr())
            self.assertEqual(tuple(map(len, self.saver_and_guard())), (1, 1))
            saver.signal(signal.SIGKILL)
            saver.wait_exit()
            wait_until(lambda: self.x.mode() == (1024, 768), 5,
                       lambda: "the guard to restore the mode; stderr: " + saver.stderr())

    def test_a_minimized_saver_ends_with_the_desktop_mode_back(self):
        """Minimized by another program (SC_MINIMIZE, as the shell's Win+D and
        the title bar ask; ShowWindow, as programs do), the saver would run on
        unseen with the desktop shown: it ends as if woken instead."""
        for how in ("syscommand", "show"):
            with self.subTest(how=how):
                with self.armed("/s") as saver:
                    self.assertEqual(self.other("minimize", "SDL_app", how), 0)
                    self.assertEqual(saver.wait_exit(10), 0, saver.stderr())
                    self.assertEqual(self.x.mode(), (1024, 768))
                    wait_until(lambda: self.saver_and_guard() == ([], []), 5, "the guard to end")

    def test_nothing_is_written_to_the_temporary_folder(self):
        temp = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "Temp"))
        self.assertEqual(len(temp), 1, "the Wine user's temporary folder")
        # One an older saver left there would hide a fresh one.
        for name in glob.glob(os.path.join(temp[0], "zorvane*")):
            os.remove(name)
        before = set(os.listdir(temp[0]))
        with self.armed("/s") as saver:
            written = {name for name in set(os.listdir(temp[0])) - before
                       if name.lower().endswith((".exe", ".scr", ".new"))}
            self.assertEqual(written, set())
            self.assertEqual(saver.press_until_ended("a"), 0)

    def test_a_second_saver_ends_at_once_and_leaves_the_first(self):
        with self.armed("/s") as first:
            with self.scr("/s") as second:
                self.assertEqual(second.wait_exit(WINE_START), 0)
            first.wait_frames(3)
            self.assertTrue(first.running())
            self.assertEqual(self.x.mode(), (800, 600))
            # The second one's window may have had the keyboard for a moment.
            self.assertEqual(first.press_until_ended("a"), 0)

    def test_says_once_that_a_timer_paces_the_frames(self):
        with self.armed("/s") as saver:
            wait_until(lambda: "paced by a timer at 60 Hz" in saver.stderr(), 5, "the line")
            self.assertEqual(saver.stderr().count("paced by a timer"), 1)
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)

    def test_the_arguments_count_after_its_path_however_a_launcher_names_it(self):
        # A folder with a blank, as launchers give it with "%s /s", quoted or not,
        # and its short name.
        folder = os.path.join(os.environ["WINEPREFIX"], "drive_c", "My Savers")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(SCR, os.path.join(folder, "zorvane.scr"))
        path = "C:\\My Savers\\zorvane.scr"
        short = self.wine(OTHER, "short", path).stdout.decode(errors="replace").strip()
        self.assertNotIn(" ", short)
        for line in ('"%s"' % path, path, short):
            with self.subTest(named=line):
                modes = set()
                with Saver(self.x, "launch", path, line + " /p 65538",
                           command=("wine", OTHER)) as preview:
                    wait_until(lambda: modes.add(self.x.mode()) or not preview.running(),
                               WINE_START, "the preview request to end by itself")
                    self.assertEqual(preview.wait_exit(0), 0, preview.stderr())
                self.assertEqual(modes - {None}, {(1024, 768)})
        for arguments in ("/s", "/c:65538"):
            with self.subTest(named=path, arguments=arguments):
                with Saver(self.x, "launch", path, path + " " + arguments,
                           command=("wine", OTHER)) as saver:
                    saver.wait_full_screen(WINE_START)
                    saver.wait_frames(ARMING_CHANGES)
                    self.assertEqual(saver.press_until_ended("a"), 0)
                wait_until(lambda: self.x.mode() == (1024, 768), 5, "the desktop mode")

    def test_the_desktop_mode_comes_back_after_display_changes_during_the_run(self):
        # Windows sends WM_DISPLAYCHANGE to every window on a monitor's coming,
        # going or waking, on Win+P and on any program's mode change.
        changes = {
            "WM_DISPLAYCHANGE to every window": ("displaychange",),
            "another program's 640x480": ("mode", "1", "640", "480"),
        }
        for name, change in changes.items():
            with self.subTest(change=name), self.armed("/s") as saver:
                self.assertEqual(self.other(*change), 0)
                saver.wait_frames(3)
                self.assertEqual(saver.press_until_ended("a"), 0)
                self.assertEqual(self.x.mode(), (1024, 768))
                self.assertNotIn("could not all be put back", saver.stderr())

    def test_keys_end_the_saver_whoever_has_the_foreground_and_reach_no_other_window(self):
        with self.armed("/s") as saver, Popup(self.x) as popup:
            popup.wait_shown()
            # One key, once: the saver is armed and the hook takes every key,
            # so this one must end it. A key pressed again after it may come
            # once the hook has gone and the saver is still ending (under Wine
            # the mode's return takes a while), and go to the pop-up rightly.
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)
            self.assertEqual(self.x.mode(), (1024, 768))
            self.assertEqual(popup.received()["keys"], 0,
                             "keys typed while the saver showed reached the pop-up")

    def test_a_key_held_down_as_the_saver_starts_is_not_left_down(self):
        # Pressed in another program's window (as when a key starts the saver)
        # and released while the saver runs: kept from the system, its
        # release would leave it down for every program.
        shift = lambda: self.wine(OTHER, "shift").stdout.decode().strip()
        with Popup(self.x) as popup:
            popup.wait_shown()
            self.x.xdotool("keydown", "shift")
            try:
                with self.armed("/s") as saver:
                    self.x.xdotool("keyup", "shift")
                    # Up for the system once the release is through; a release
                    # types nothing: the saver runs on. (Not frames: the
                    # pop-up may have the foreground, which pauses them.)
                    wait_until(lambda: shift() == "up", 10, "Shift up for the system")
                    self.assertTrue(saver.running())
                    self.assertEqual(saver.press_until_ended("a"), 0)
            finally:
                self.x.xdotool("keyup", "shift")
            self.assertEqual(shift(), "up")

    def test_another_programs_topmost_windows_stay_under_the_saver(self):
        # The pointer rests where the pop-up will be. A pop-up that keeps the
        # foreground pauses the frames; the saver covers it all the same, and
        # one that puts itself on top again and again once it has the
        # foreground (a pest) too, and one that takes the foreground back at
        # once whenever the saver takes it (a tug).
        for kind in ("popup", "notice", "pest", "tug"):
            self.x.xdotool("mousemove", "200", "150")
            with self.subTest(kind=kind), self.armed("/s") as saver, Popup(self.x, kind) as popup:
                popup.wait_shown()
                wait_until(lambda: MAGENTA not in colours(self.x.screenshot(), 100, 100, 300, 120),
                           5, "the saver over the %s" % kind)
                # A click lands on the saver, which it makes active again
                # where the pop-up had the foreground: frames, and no ending.
                # Clicked again while no frame comes, as a person would: now
                # and then (1 run in 3 of the class under load) Wine lets the
                # first click go by without the activation. After a tug Wine
                # can name the saver its foreground and active window without
                # a word to it (the tug row: 5 runs in 7 with no frame after
                # 30 clicks, before the saver mended that).
                last = self.x.picture()
                keep_doing(lambda: self.x.xdotool("click", "1"),
                           lambda: self.x.picture() != last, 10,
                           "a click to make the saver active again", every=1.0)
                saver.wait_frames(3)
                self.assertEqual(saver.move_until_ended(10, 0), 0)
                self.assertEqual(self.x.mode(), (1024, 768))
                self.assertEqual(popup.received(), {"keys": 0, "releases": 0, "clicks": 0},
                                 "input while the saver showed reached the %s" % kind)


# Layouts as Wine reads them from the X server's: keys (xdotool's names; a
# line of another program's: "altgr KEY", AltGr as Windows reports it, Left
# Ctrl then Right Alt, or "unicode HEX", a character sent as Unicode) that
# type a character and end the armed saver, and keys that must not.
WINDOWS_LAYOUTS = [
    ("de", ["udiaeresis", "odiaeresis", "adiaeresis", "ssharp", "ISO_Level3_Shift+q",
            "altgr q", "altgr 7", "ctrl+a", "unicode 61"],
     ["dead_acute", "Tab", "alt+x"]),
    ("fr", ["eacute", "egrave", "ccedilla", "agrave", "ugrave", "twosuperior", "unicode e9"],
     ["Tab"]),
    ("ru", ["Cyrillic_ef", "ctrl+Cyrillic_es"], ["alt+Cyrillic_es"]),
    ("gr", ["Greek_alpha", "ctrl+Greek_alpha"], ["Tab"]),
    ("cz", ["ecaron", "ctrl+ecaron"], ["alt+ecaron"]),
    # No dead key here: Wine's ToUnicodeEx types a dead key's accent at once,
    # and from the X server a dead key and the letter after it come composed
    # by its input method, past any hook.
    ("us -variant intl", ["e", "ctrl+a"], ["Tab", "alt+e"]),
]


class WindowsSaverLayoutsTest(WineTestCase):
    def tearDown(self):
        self.x.run("setxkbmap", "us")
        super().tearDown()

    def press(self, key):
        if key.startswith(("altgr ", "unicode ")):
            self.assertEqual(self.other(*key.split()), 0)
        else:
            self.x.xdotool("key", *key.split())

    def test_keys_of_every_layout_end_it_or_not_by_what_they_type(self):
        for layout, ending, harmless in WINDOWS_LAYOUTS:
            self.x.run("setxkbmap", *layout.split())
            with self.subTest(layout=layout, keys="harmless"), self.armed("/s") as saver:
                for key in harmless:
                    self.press(key)
                saver.wait_frames(5)
                self.assertTrue(saver.running(), "one of %s ended it" % harmless)
                self.press("space")
                self.assertEqual(saver.wait_exit(), 0)
            for key in ending:
                with self.subTest(layout=layout, key=key), self.armed("/s") as saver:
                    # One press, once: the saver is armed and the hook takes
                    # every key, so this one must end it.
                    self.press(key)
                    self.assertEqual(saver.wait_exit(), 0)
                wait_until(lambda: self.x.mode() == (1024, 768), 5, "the desktop mode")
                self.assertEqual(self.wine(OTHER, "down").stdout.decode().split(), [],
                                 "keys left down after %s" % key)


class WindowsSaverOnTwoMonitorsTest(WineTestCase):
    """A second output right of the first, there before Wine starts."""

    @classmethod
    def prepare_server(cls):
        cls.x.run("xrandr", "--addmode", "DUMMY1", "1024x768")
        cls.x.run("xrandr", "--addmode", "DUMMY1", "800x600")
        cls.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0")

    def desktop_back(self):
        return self.x.monitors() == [(1024, 768, 0, 0), (1024, 768, 1024, 0)]

    def setUp(self):
        wait_until(self.desktop_back, 5, "both monitors in the desktop's modes")
        # Another program's window on the second monitor, which its cover hides.
        self.addCleanup(stop_process, self.x.people(1300, 200))
        # On our monitor, whatever the last case left: a jump onto a cover
        # that has seen the pointer before is a move of the user's.
        self.x.xdotool("mousemove", "0", "0")

    def armed(self, *args):
        saver = self.scr(*args)
        wait_until(lambda: (800, 600, 0, 0) in self.x.monitors() or not saver.running(),
                   WINE_START, "the switch to 800x600 on the first monitor")
        saver.wait_frames(ARMING_CHANGES)
        return saver

    def test_the_other_monitor_is_black_and_a_move_over_it_ends_the_saver(self):
        self.x.xdotool("mousemove", "1500", "400")  # on the second monitor from the start
        with self.armed("/s") as saver:
            first, second = sorted(self.x.monitors(), key=lambda m: m[2])
            self.assertEqual(first, (800, 600, 0, 0))
            self.assertEqual(second[:2], (1024, 768), "the other monitor's mode is untouched")
            left, top = second[2], second[3]
            wait_until(lambda: colours(self.x.screenshot(), left, top, 1024, 768, 17) == {BLACK},
                       5, "the other monitor covered in black")
            # The pointer has been over the cover since before the start (a
            # jump onto it now may or may not count as the user's, whichever
            # of the jump and the cover's first position Wine reports first);
            # the cursor is hidden there too.
            self.assertTrue(saver.running())
            self.assertFalse(self.x.cursor_shown())
            self.x.xdotool("mousemove_relative", "3", "1")
            saver.wait_frames(3)
            self.assertTrue(saver.running(), "a move of 4 px or less over the cover counts not")
            self.assertEqual(saver.move_until_ended(20, 0), 0)
        wait_until(lambda: self.x.monitors() == [(1024, 768, 0, 0), (1024, 768, 1024, 0)], 5,
                   "both monitors back as they were")

    def test_a_key_typed_after_a_click_on_the_cover_ends_the_saver(self):
        # Over the other monitor from the start: a jump onto its cover during
        # the run is a move of the user's, which may end the saver before the
        # click (it did, on a loaded machine).
        left = max(m[2] for m in self.x.monitors())
        self.x.xdotool("mousemove", str(left + 100), "100")
        with self.armed("/s") as saver:
            self.x.xdotool("click", "1")  # the cover takes no focus
            saver.wait_frames(3)
            self.assertEqual(saver.press_until_ended("a"), 0)

    def test_another_programs_mode_on_the_other_monitor_is_undone_at_the_end(self):
        # Wherever the pointer rests: the system moves it as the monitors
        # change (from the middle of ours or near its right edge, to that
        # edge), which is no move of the user's.
        for resting in ((0, 0), (400, 300), (700, 500)):
            with self.subTest(resting=resting):
                self.x.xdotool("mousemove", *map(str, resting))
                with self.armed("/s") as saver:
                    self.assertEqual(self.other("mode", "2", "800", "600"), 0)
                    wait_until(lambda: not saver.running() or any(
                        m[:2] == (800, 600) and m[2] > 0 for m in self.x.monitors()),
                               5, "the other monitor at 800x600")
                    self.assertTrue(saver.running(), "ended by the system's move of the pointer: " + saver.stderr())
                    saver.wait_frames(5)
                    self.assertTrue(saver.running(), "ended by the system's move of the pointer: " + saver.stderr())
                    self.assertEqual(saver.press_until_ended("a"), 0)
                    self.assertNotIn("could not all be put back", saver.stderr())
                wait_until(lambda: self.x.monitors() == [(1024, 768, 0, 0), (1024, 768, 1024, 0)],
                           5, "both monitors back as they were")

    def test_a_cover_closed_by_another_program_comes_back(self):
        with self.armed("/s") as saver:
            self.assertEqual(self.other("close", "ZorvaneCover"), 0)
            saver.wait_frames(5)
            left = max(m[2] for m in self.x.monitors())
            wait_until(lambda: colours(self.x.screenshot(), left, 0, 1024, 768, 17) == {BLACK},
                       5, "the other monitor covered again")
            # Moves over it end the saver, as over any cover.
            self.x.xdotool("mousemove", str(left + 300), "300")
            self.assertEqual(saver.move_until_ended(20, 0), 0)


class MonitorsChangingTestCase(WineTestCase):
    """One monitor at the start; a second one is switched on during the run.
    A Wine session for each class: see assert_mode_back."""

    def setUp(self):
        super().setUp()
        # Other programs' windows where the second monitor will be lit (right
        # of ours) and moved (below it): off the screen until then.
        for left, top in ((1100, 200), (300, 900)):
            self.addCleanup(stop_process, self.x.people(left, top))

    def tearDown(self):
        # Not the base's look: Wine may rightly leave the saver's mode here
        # (assert_mode_back), and the next test's set-up waits for the mode.
        self.x.run("xrandr", "--output", "DUMMY1", "--off", check=False)

    def light_second(self):
        self.x.run("xrandr", "--addmode", "DUMMY1", "1024x768", check=False)
        self.x.run("xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0")
        wait_until(lambda: len(self.x.monitors()) == 2, 5, "the second monitor lit")
        wait_until(lambda: colours(self.x.screenshot(), 800, 0, 1024, 768, 17) == {BLACK}, 10,
                   "the new monitor covered in black")

    def assert_mode_back(self, said):
        origin = [m[:2] for m in self.x.monitors() if m[2:] == (0, 0)]
        # Wine 8 now and then keeps no mode for a monitor lit from outside its
        # session, and then refuses every mode change: the saver must say it
        # could not put ours back, not tell the guard it did.
        if origin != [(1024, 768)]:
            self.assertIn("could not all be put back", said)


class WindowsSaverWithAMonitorLitMidRunTest(MonitorsChangingTestCase):
    def test_a_monitor_lit_mid_run_is_covered_and_the_mode_comes_back(self):
        with self.armed("/s") as saver:
            self.light_second()
            self.assertEqual(saver.press_until_ended("a"), 0)
            self.assert_mode_back(saver.stderr())


class WindowsSaverWithAMonitorMovedMidRunTest(MonitorsChangingTestCase):
    def test_a_monitor_moved_mid_run_is_covered_where_it_went_and_one_switched_off_let_go(self):
        # Resting in the middle of ours, where the system may move the pointer
        # as the monitors change: no move of the user's.
        self.x.xdotool("mousemove", "400", "300")
        with self.armed("/s") as saver:
            self.light_second()
            self.x.run("xrandr", "--output", "DUMMY1", "--below", "DUMMY0")
            wait_until(lambda: (1024, 768, 0, 600) in self.x.monitors(), 5,
                       "the second monitor below the first")
            wait_until(lambda: colours(self.x.screenshot(), 0, 600, 1024, 768, 17) == {BLACK},
                       10, "the monitor covered where it went")
            self.x.run("xrandr", "--output", "DUMMY1", "--off")
            wait_until(lambda: len(self.x.monitors()) == 1, 5, "the second monitor off")
            saver.wait_frames(5)  # runs on, on its own monitor
            self.assertEqual(saver.press_until_ended("a"), 0)
            self.assert_mode_back(saver.stderr())


class WindowsSaverWithout800x600Test(WineTestCase):
    with_800x600 = False

    def test_the_box_is_drawn_each_time_and_the_saver_runs_on(self):
        # Twice in one Wine session, with a preview's box in between: the box
        # was once left black after other runs.
        for round_ in ("first", "after other runs"):
            with self.subTest(round_), self.scr("/s") as saver:
                # Over the saver's window, which has the keys once the box has gone
                # (X's focus follows the pointer; no window manager here).
                self.x.xdotool("mousemove", "512", "384")
                box = wait_until(lambda: message_box(self.x), WINE_START, "the error box")
                _, width, height, left, top = next(
                    w for w in self.x.windows_named(CAPTION) if w[0] == box)
                wait_until(lambda: len(colours(self.x.screenshot(), left, top, width, height))
                           > 20, 5, "the box's text and icon on the screen")
                self.assertEqual(self.x.mode(), (1024, 768))
                # Real presses (XTest) until the box, which takes the focus
                # once shown, is closed by one.
                keep_doing(lambda: self.x.xdotool("key", "Return"),
                           lambda: message_box(self.x) is None, 10, "the box to close", every=0.3)
                self.assertTrue(saver.running(), "the program goes on after the box")
                window = next(w[0] for w in self.x.windows_named(CAPTION) if w[1] == 800)
                wait_until(lambda: "IsViewable" in self.x.run("xwininfo", "-id", window)
                           .stdout.decode(), 5, "the saver's window shown again")
                self.assertEqual(saver.press_until_ended("space", interval=0.2), 0)
                self.assertEqual(self.x.mode(), (1024, 768))
            if round_ == "first":
                with self.scr("/p", "abc") as preview:
                    wait_until(lambda: message_box(self.x), WINE_START, "the preview's box")
                    self.assertEqual(preview.press_until_ended("Return", interval=0.3), 1)


if __name__ == "__main__":
    unittest.main()
