"""zorvane-idle on real desktops, headless: one row a desktop, each with the one
idle source it offers (X11: the X server's screen saver on the Xorg dummy;
sway: org_kde_kwin_idle; KDE's kwin: ext-idle-notify; GNOME's mutter: its
IdleMonitor on the session bus). Each row: idleness starts the real saver full
screen, input keeps it off, a key ends it and the next idle period starts it
again, and what keeps that desktop awake keeps it off."""
import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from kwinharness import KWin
from mutterharness import Mutter
from picture import wait_for_fitted_picture
from sessionbus import SessionBus
from wlharness import Sway, assert_lost_as_window_shows, suppress_wayland_leaks
from harness import PATIENCE, ZORVANE, alive, stop_process, wait_until
from xharness import OtherClient, XServer

suppress_wayland_leaks()  # the saver runs natively on three of the rows
ZORVANE_IDLE = os.environ.get("ZORVANE_IDLE", "zorvane-idle")
IDLE_INHIBITOR = os.environ.get("IDLE_INHIBITOR", "idle-inhibitor")
IDLE = 2  # seconds: the launchers' timeout
GRID = (40, 40, 40)
# From going idle to the saver's picture on the screen, however loaded the machine.
SHOWN = IDLE + 10


def stop_pid(pid):
    """Ends a process that is not our child (a saver the launcher started)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    wait_until(lambda: not alive(pid), 10, "process %d to end" % pid)


class Launcher:
    """A zorvane-idle telling on stderr (--verbose) what it sees and does."""

    def __init__(self, env, timeout=IDLE, command=None, wait=True):
        self.log_file = tempfile.NamedTemporaryFile(prefix="zorvane-idle-", suffix=".log")
        self.process = subprocess.Popen(
            [ZORVANE_IDLE, "--timeout", str(timeout), "--verbose", "--",
             *(command or [ZORVANE])], env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self.log_file)
        if wait:
            wait_until(self.watching, 10, "zorvane-idle to start watching")

    def watching(self):
        """True once it watches (or has ended)."""
        return "watching" in self.log() or self.process.poll() is not None

    def log(self):
        with open(self.log_file.name) as f:
            return f.read()

    def started(self):
        """The process ids of the savers it started, in order."""
        return [int(pid) for pid in re.findall(r"started the saver \(process (\d+)\)", self.log())]

    def wait_started(self, count):
        wait_until(lambda: len(self.started()) >= count, SHOWN * PATIENCE,
                   "saver number %d to start; zorvane-idle said:\n%s" % (count, self.log()))
        return self.started()[count - 1]

    def wait_saver_ended(self, count):
        # Its own lines only: the saver's watchdog also speaks of "the saver ended".
        wait_until(lambda: self.log().count("zorvane-idle: the saver ended") >= count,
                   10 * PATIENCE, "saver number %d to end" % count)

    def stop(self):
        stop_process(self.process)
        self.log_file.close()


class InhibitorWindow:
    """A visible window with an idle inhibitor on it, as a video player shows."""

    def __init__(self, row):
        self.row = row

    def __enter__(self):
        self.process = subprocess.Popen([IDLE_INHIBITOR], env=self.row.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.row.assertEqual(self.process.stdout.readline().strip(), "ready")

    def __exit__(self, *exc):
        self.process.stdin.close()
        self.process.wait(10)
        self.process.stdout.close()


class IdleRow:
    """The cases every desktop's row runs; the row says how to look and touch."""

    env = None

    def launcher(self, **kwargs):
        launcher = Launcher(self.env, **kwargs)
        self.addCleanup(launcher.stop)
        self.assertIn("watching " + self.source, launcher.log())
        return launcher

    def idle_seconds(self):
        """How long the desktop has seen no input, where it tells; else None."""
        return None

    def wait_idle(self, seconds):
        """Until the desktop has seen no input for `seconds`: by its own count
        where it tells, else by the clock."""
        if self.idle_seconds() is None:
            time.sleep(seconds)
        else:
            wait_until(lambda: self.idle_seconds() >= seconds, seconds + 10,
                       "the desktop idle for %g s" % seconds)

    def wait_counted(self):
        """Until the desktop has counted the last input, where it tells: its
        input reaches its idle count some time after the call that sent it
        returned (long, on a loaded machine), and until then it says idle."""
        if self.idle_seconds() is not None:
            wait_until(lambda: self.idle_seconds() < IDLE / 2, 10,
                       "the desktop to count the input")

    def wait_armed(self):
        """Past the saver's tenth frame, when a key ends it: the picture has
        changed twelve times (each change at least one frame)."""
        changes, last = 0, self.picture()
        deadline = time.monotonic() + 15 * PATIENCE
        while changes < 12:
            if time.monotonic() > deadline:
                raise AssertionError("only %d of 12 frames seen" % changes)
            picture = self.picture()
            if picture != last:
                changes, last = changes + 1, picture

    def press_until_ended(self, pid):
        """A key once the saver is armed, and again every two seconds while it
        runs: a compositor may hand the new surface the keyboard a moment after
        its first frames (mutter does). Not faster: on sway each key comes from
        a new virtual keyboard with a keymap of its own, and SDL 2.26 can crash
        on a quick run of keymap changes."""
        self.wait_armed()
        deadline = time.monotonic() + 20 * PATIENCE
        while alive(pid):
            if time.monotonic() > deadline:
                raise AssertionError("keys did not end the saver")
            self.key()
            try:
                wait_until(lambda: not alive(pid), 2, "the key to end the saver")
            except AssertionError:
                pass

    def end_saver(self, launcher, pid, count):
        """A key ends the armed saver: status 0."""
        self.press_until_ended(pid)
        launcher.wait_saver_ended(count)
        self.assertIn("the saver ended with status 0", launcher.log())

    def test_idleness_starts_the_saver_and_a_key_ends_it_until_the_next_idle_period(self):
        launcher = self.launcher()
        first = launcher.wait_started(1)
        self.assert_saver_shown()
        self.end_saver(launcher, first, 1)
        # The key was input: idle again from there, and a new saver.
        second = launcher.wait_started(2)
        self.assertNotEqual(first, second)
        self.assert_saver_shown()
        self.end_saver(launcher, second, 2)

    def test_input_before_the_timeout_keeps_it_off(self):
        timeout = IDLE + 1
        for _ in range(3):
            launcher = Launcher(self.env, timeout=timeout, wait=False)
            if self.keep_active(launcher, 2 * timeout, timeout / 2):
                break
            # The machine stalled: the stretch proves nothing. Again, afresh.
            launcher.stop()
            for pid in launcher.started():
                stop_pid(pid)
        else:
            self.skipTest("the machine stalled for longer than the timeout between nudges")
        self.addCleanup(launcher.stop)
        self.assertIn("watching " + self.source, launcher.log())
        self.assertEqual(launcher.started(), [], "a saver started while the user was active")
        # Left alone, it does start: the launcher was watching all along.
        self.end_saver(launcher, launcher.wait_started(1), 1)

    def keep_active(self, launcher, seconds, gap):
        """Nudges every 0.2 s from before the launcher watches (idleness
        counts from the last input, not from when a watch begins) until it
        has watched for `seconds`. False when two nudges lay `gap` s or more
        apart, as this test saw them or, where the desktop tells, as the
        desktop counted them."""
        steady, last, begun = True, time.monotonic(), None
        while begun is None or time.monotonic() - begun < seconds:
            self.nudge()
            now = time.monotonic()
            idle = self.idle_seconds()
            if now - last >= gap or (idle is not None and idle >= gap):
                steady = False
            last = now
            if begun is None and launcher.watching():
                begun = now
            time.sleep(0.2)
        return steady

    def test_idleness_that_ended_while_it_was_stopped_starts_nothing(self):
        # Stopped across a whole idle period: the desktop's news of it waits,
        # and so does the news of the user coming back. A longer timeout than
        # the other cases': between the user's return and the launcher's look
        # at the desktop, a loaded machine may let a short one run out again,
        # which would rightly start the saver.
        timeout = IDLE + 3
        launcher = self.launcher(timeout=timeout)
        launcher.process.send_signal(signal.SIGSTOP)
        try:
            # The idle period begins once it watches (mutter's watch fires
            # only for idleness that begins after it was added).
            self.nudge()
            self.wait_idle(timeout + 2)
            self.nudge()
            self.wait_counted()
        finally:
            launcher.process.send_signal(signal.SIGCONT)
        # It reads what waited; the user is active: the next input tells it
        # so where the desktop reports coming back only after it asked.
        def heard_active():
            self.nudge()
            return "zorvane-idle: active" in launcher.log()
        wait_until(heard_active, 10 * PATIENCE, "the launcher to hear the user came back")
        self.assertEqual(launcher.started(), [], "a saver started for an idle period that had ended")
        self.nudge()
        self.end_saver(launcher, launcher.wait_started(1), 1)

    def test_what_keeps_the_desktop_awake_keeps_it_off(self):
        # Kept awake before the launcher starts, and nudged: on mutter and X,
        # idleness counts from the last input, so a launcher watching first
        # may find the user idle long enough before the desktop has taken the
        # inhibition in, however quickly the test follows.
        with self.awake():
            self.nudge()
            launcher = self.launcher()
            self.wait_idle(IDLE + 3)
            self.assertEqual(launcher.started(), [], "a saver started on a desktop kept awake")
        self.nudge()  # idle counts from the last input, as for any user
        self.end_saver(launcher, launcher.wait_started(1), 1)


# A video player on the session bus: each line it reads is a call to
# org.freedesktop.ScreenSaver (at the path given), each line it prints the
# answer or "error NAME". Its inhibitions go with it when it is killed.
PLAYER = r"""
import sys
import dbus
bus = dbus.bus.BusConnection(sys.argv[1])
saver = dbus.Interface(bus.get_object("org.freedesktop.ScreenSaver", sys.argv[2]),
                       "org.freedesktop.ScreenSaver")
print("ready", flush=True)
for line in sys.stdin:
    call, *args = line.split()
    try:
        if call == "inhibit":
            print(int(saver.Inhibit("player", "Playing a film")), flush=True)
        elif call == "uninhibit":
            saver.UnInhibit(dbus.UInt32(int(args[0])))
            print("ok", flush=True)
        elif call == "uninhibit-text":  # a wrong argument type, sent as it is
            bus.call_blocking("org.freedesktop.ScreenSaver", sys.argv[2],
                              "org.freedesktop.ScreenSaver", "UnInhibit", "s", [args[0]])
            print("ok", flush=True)
        elif call == "simulate":
            saver.SimulateUserActivity()
            print("ok", flush=True)
        elif call == "active":
            print(bool(saver.GetActive()), flush=True)
    except dbus.DBusException as error:
        print("error " + error.get_dbus_name(), flush=True)
"""


class Player:
    def __init__(self, address, path="/org/freedesktop/ScreenSaver"):
        self.process = subprocess.Popen([sys.executable, "-c", PLAYER, address, path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.process.stdout.readline().strip() == "ready"

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def kill(self):
        self.process.kill()
        self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            stream.close()


class ScreenSaverServiceCases:
    """Where no desktop serves org.freedesktop.ScreenSaver, zorvane-idle does:
    a player's inhibition keeps the saver off until released or the player is
    gone, made-up activity postpones it, and a bus where another program
    serves the name is left alone. Each case on a session bus of its own."""

    def bus_env(self):
        folder = tempfile.mkdtemp(prefix="zorvane-bus-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        bus = SessionBus(folder, self.env)
        self.addCleanup(bus.close)
        return bus, dict(self.env, DBUS_SESSION_BUS_ADDRESS=bus.address)

    def player(self, bus, path="/org/freedesktop/ScreenSaver"):
        player = Player(bus.address, path)
        self.addCleanup(player.kill)
        return player

    def launcher_on(self, env):
        launcher = Launcher(env)
        self.addCleanup(launcher.stop)
        wait_until(lambda: "org.freedesktop.ScreenSaver" in launcher.log(), 10,
                   "zorvane-idle to say whether it serves the name")
        self.assertIn("serving org.freedesktop.ScreenSaver", launcher.log())
        return launcher

    def test_a_players_inhibition_keeps_it_off_until_released_or_the_player_is_gone(self):
        bus, env = self.bus_env()
        self.nudge()
        launcher = self.launcher_on(env)
        player = self.player(bus)
        cookie = player.ask("inhibit")
        self.assertRegex(cookie, r"^\d+$")
        self.assertEqual(player.ask("active"), "False")
        self.wait_idle(2 * IDLE + 2)
        self.assertEqual(launcher.started(), [], "a saver started over a film")
        self.assertEqual(player.ask("uninhibit " + cookie), "ok")
        first = launcher.wait_started(1)
        wait_until(lambda: player.ask("active") == "True", 10, "GetActive to say so")
        self.end_saver(launcher, first, 1)
        # Another player, on the older path, killed while it inhibits.
        other = self.player(bus, "/ScreenSaver")
        self.assertRegex(other.ask("inhibit"), r"^\d+$")
        self.wait_idle(2 * IDLE + 2)
        self.assertEqual(len(launcher.started()), 1, "a saver started over a film")
        other.kill()
        self.assertIn("left the bus", launcher.log() if launcher.wait_started(2) else "")
        self.end_saver(launcher, launcher.started()[1], 2)

    def test_made_up_activity_postpones_it(self):
        bus, env = self.bus_env()
        self.nudge()
        launcher = self.launcher_on(env)
        player = self.player(bus)
        begun = time.monotonic()
        while time.monotonic() - begun < 2 * IDLE + 2:
            self.assertEqual(player.ask("simulate"), "ok")
            time.sleep(IDLE / 4)
        self.assertEqual(launcher.started(), [], "a saver started while a program said the user was active")
        self.end_saver(launcher, launcher.wait_started(1), 1)

    def test_bad_callers_break_nothing_and_another_programs_name_is_left_alone(self):
        bus, env = self.bus_env()
        launcher = Launcher(env, timeout=600)
        self.addCleanup(launcher.stop)
        wait_until(lambda: "serving org.freedesktop.ScreenSaver" in launcher.log(), 10,
                   "zorvane-idle to serve the name")
        player, other = self.player(bus), self.player(bus)
        cookie = player.ask("inhibit")
        self.assertEqual(other.ask("uninhibit " + cookie), "error org.freedesktop.DBus.Error.AccessDenied")
        self.assertEqual(other.ask("uninhibit 4242424"), "error org.freedesktop.DBus.Error.InvalidArgs")
        self.assertEqual(other.ask("uninhibit-text x"), "error org.freedesktop.DBus.Error.InvalidArgs")
        answers = [other.ask("inhibit") for _ in range(100)]
        self.assertIn("error org.freedesktop.DBus.Error.LimitsExceeded", answers)
        self.assertEqual(player.ask("uninhibit " + cookie), "ok", "the owner's inhibition stayed")
        launcher.stop()
        # A bus where another program serves the name: left to it.
        bus.calls.request_name("org.freedesktop.ScreenSaver")
        second = Launcher(env, timeout=600)
        self.addCleanup(second.stop)
        wait_until(lambda: "org.freedesktop.ScreenSaver" in second.log(), 10,
                   "zorvane-idle to say whether it serves the name")
        self.assertIn("served by another program: left to it", second.log())
        self.assertEqual(bus.calls.get_name_owner("org.freedesktop.ScreenSaver"),
                         bus.calls.get_unique_name())


class X11Row(IdleRow, ScreenSaverServiceCases, unittest.TestCase):
    source = "MIT-SCREEN-SAVER (X11)"

    @classmethod
    def setUpClass(cls):
        cls.x = XServer().__enter__()
        cls.runtime = tempfile.mkdtemp(prefix="zorvane-idle-runtime-")
        cls.env = {k: v for k, v in cls.x.env.items()
                   if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        cls.env["XDG_RUNTIME_DIR"] = cls.runtime
        cls.watcher = OtherClient(cls.x.display)

    @classmethod
    def tearDownClass(cls):
        cls.watcher.close()
        cls.x.__exit__(None, None, None)
        shutil.rmtree(cls.runtime, ignore_errors=True)

    def idle_seconds(self):
        return self.watcher.idle_seconds()

    def setUp(self):
        # The server's own saver on, as a desktop has it; our launcher sets its time.
        self.x.run("xset", "s", "600")
        wait_until(lambda: self.x.mode() == (1024, 768), 10, "the desktop mode")

    def assert_saver_shown(self):
        wait_until(lambda: self.x.mode() == (800, 600), SHOWN * PATIENCE, "the switch to 800x600")
        def grid_shown():
            shot = self.x.screenshot()
            return GRID in {shot.pixel(x, 200) for x in range(0, 800, 4)}  # a grid line
        wait_until(grid_shown, 10 * PATIENCE, "the grid on the screen")

    def picture(self):
        return self.x.picture()

    def key(self):
        self.x.xdotool("key", "a")

    def nudge(self):
        self.x.xdotool("mousemove_relative", "--", "1", "0")

    @contextlib.contextmanager
    def awake(self):
        self.x.run("xset", "s", "off")
        try:
            yield
        finally:
            self.x.run("xset", "s", "on")

    def test_the_server_timer_is_set_while_it_runs_and_put_back_after(self):
        self.x.run("xset", "s", "900")
        launcher = self.launcher()
        self.assertIn("timeout:  %d" % IDLE, self.x.run("xset", "q").stdout.decode())
        launcher.process.send_signal(signal.SIGTERM)
        self.assertEqual(launcher.process.wait(10 * PATIENCE), 0)
        self.assertIn("timeout:  900", self.x.run("xset", "q").stdout.decode())

    def server_timeout(self):
        return int(re.search(r"timeout:\s+(\d+)", self.x.run("xset", "q").stdout.decode())[1])

    def test_the_users_time_survives_a_killed_launcher(self):
        self.x.run("xset", "s", "900")
        killed = self.launcher()
        self.assertEqual(self.server_timeout(), IDLE)
        killed.process.kill()
        killed.process.wait(10 * PATIENCE)
        # The next one, with a time of its own, finds the user's and puts it back.
        for timeout in (IDLE, IDLE + 1):
            with self.subTest(timeout=timeout):
                launcher = self.launcher(timeout=timeout)
                self.assertEqual(self.server_timeout(), timeout)
                launcher.process.send_signal(signal.SIGTERM)
                self.assertEqual(launcher.process.wait(10 * PATIENCE), 0)
                self.assertEqual(self.server_timeout(), 900)
        # A time the user sets meanwhile is theirs from then on.
        launcher = self.launcher()
        self.x.run("xset", "s", "300")
        wait_until(lambda: self.server_timeout() == IDLE, 10 * PATIENCE, "the launcher's time")
        launcher.process.send_signal(signal.SIGTERM)
        self.assertEqual(launcher.process.wait(10 * PATIENCE), 0)
        self.assertEqual(self.server_timeout(), 300)

    def test_timeouts_beyond_the_server_timer_are_refused_and_leave_it_as_found(self):
        for timeout in ("32768", "40000", "65535", "65536", "65537", "86400"):
            with self.subTest(timeout=timeout):
                result = subprocess.run([ZORVANE_IDLE, "--timeout", timeout], env=self.env,
                                        capture_output=True, text=True, timeout=10 * PATIENCE)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.splitlines()[0],
                                 "zorvane-idle: --timeout on X11 is at most 32767 seconds (what"
                                 " the X server's timer holds), not %s" % timeout)
                self.assertEqual(self.server_timeout(), 600)
        launcher = self.launcher(timeout=32767)
        self.assertEqual(self.server_timeout(), 32767)
        launcher.process.send_signal(signal.SIGTERM)
        self.assertEqual(launcher.process.wait(10 * PATIENCE), 0)
        self.assertEqual(self.server_timeout(), 600)

    def test_a_second_launcher_says_so_and_leaves_the_first(self):
        first = self.launcher()
        second = subprocess.run([ZORVANE_IDLE, "--timeout", "5"], env=self.env,
                                capture_output=True, text=True, timeout=10 * PATIENCE)
        self.assertEqual(second.returncode, 0)
        self.assertEqual(second.stderr,
                         "zorvane-idle: another zorvane-idle already watches this session\n")
        self.assertIsNone(first.process.poll())

    def test_a_killed_saver_is_not_restarted_until_the_next_idle_period(self):
        launcher = self.launcher()
        first = launcher.wait_started(1)
        self.assert_saver_shown()
        os.kill(first, signal.SIGKILL)
        launcher.wait_saver_ended(1)
        self.assertIn("the saver ended on signal 9", launcher.log())
        # Its watchdog puts the mode back; the user is still idle: no new saver.
        wait_until(lambda: self.x.mode() == (1024, 768), 10 * PATIENCE, "the desktop mode")
        self.wait_idle(IDLE + 1)
        self.assertEqual(launcher.started(), [first])
        self.nudge()
        self.end_saver(launcher, launcher.wait_started(2), 2)

    def test_signals_end_it_at_once_and_the_saver_runs_until_woken(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number):
                launcher = Launcher(self.env)
                try:
                    saver = launcher.wait_started(1)
                    self.assert_saver_shown()
                    launcher.process.send_signal(number)
                    self.assertEqual(launcher.process.wait(10 * PATIENCE), 0)
                    self.assertTrue(alive(saver), "the saver went with the launcher")
                    self.press_until_ended(saver)
                    wait_until(lambda: self.x.mode() == (1024, 768), 10 * PATIENCE,
                               "the desktop mode")
                finally:
                    launcher.stop()

    def test_the_server_going_away_ends_it_with_one_line_and_status_1(self):
        with XServer() as own:
            env = dict(self.env, DISPLAY=own.display)
            launcher = Launcher(env)
            try:
                own.stop()
                self.assertEqual(launcher.process.wait(10 * PATIENCE), 1)
                self.assertTrue(launcher.log().endswith(
                    "zorvane-idle: lost the connection to the X server\n"), launcher.log())
            finally:
                launcher.stop()


class SwayRow(IdleRow, ScreenSaverServiceCases, unittest.TestCase):
    source = "org_kde_kwin_idle (Wayland)"

    @classmethod
    def setUpClass(cls):
        cls.sway = Sway().__enter__()
        # Natively: what a Wayland session's launcher sees.
        cls.env = {k: v for k, v in cls.sway.env.items()
                   if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}

    @classmethod
    def tearDownClass(cls):
        cls.sway.__exit__(None, None, None)

    def assert_saver_shown(self):
        self.assertEqual(wait_for_fitted_picture(self.sway.screenshot, self.sway.output_size()),
                         [])

    def picture(self):
        return self.sway.picture()

    def key(self):
        self.sway.type("a")

    def nudge(self):
        self.sway.pointer.move(1, 0)

    def awake(self):
        return InhibitorWindow(self)

    def test_the_compositor_going_away_ends_it_with_one_line_and_status_1(self):
        with Sway() as own:
            env = {k: v for k, v in own.env.items() if k != "DISPLAY"}
            launcher = Launcher(env)
            try:
                own.kill()
                self.assertEqual(launcher.process.wait(10 * PATIENCE), 1)
                self.assertRegex(launcher.log(),
                                 r"zorvane-idle: lost the connection to the Wayland compositor"
                                 r" \([^\n]*\)\n$")
            finally:
                launcher.stop()


class BusDesktopRow(IdleRow):
    """A row on a compositor with a session bus of its own (kwin, mutter),
    which screenshots, types and nudges for the row."""

    desktop_class = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.desktop_class().__enter__()
        cls.env = cls.desktop.env

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def assert_saver_shown(self):
        self.assertEqual(wait_for_fitted_picture(self.desktop.screenshot, (1024, 768)), [])

    def picture(self):
        return self.desktop.screenshot().pixel_bytes

    def key(self):
        self.desktop.key()

    def nudge(self):
        self.desktop.nudge()

    def idle_seconds(self):
        return getattr(self.desktop, "idle_seconds", lambda: None)()


class KWinRow(BusDesktopRow, unittest.TestCase):
    source = "ext-idle-notify (Wayland)"
    desktop_class = KWin

    def awake(self):
        return InhibitorWindow(self)


class MutterRow(BusDesktopRow, unittest.TestCase):
    source = "Mutter's IdleMonitor (GNOME, session bus)"
    desktop_class = Mutter

    @contextlib.contextmanager
    def awake(self):
        self.desktop.inhibit_idle(True)
        try:
            yield
        finally:
            self.desktop.inhibit_idle(False)

    def test_a_saver_whose_mutter_goes_away_as_its_window_shows_ends_with_one_line(self):
        assert_lost_as_window_shows(self, Mutter)

    def test_a_mutter_restarted_on_the_same_bus_is_followed(self):
        with Mutter() as own:
            launcher = Launcher(own.env, command=["true"])
            try:
                own.restart()
                own.nudge()
                before = len(launcher.started())
                launcher.wait_started(before + 1)
            finally:
                launcher.stop()

    def test_the_session_bus_going_away_ends_it_with_one_line_and_status_1(self):
        with Mutter() as own:
            launcher = Launcher(own.env)
            try:
                own.session_bus.process.kill()
                self.assertEqual(launcher.process.wait(10 * PATIENCE), 1)
                self.assertRegex(launcher.log(),
                                 r"zorvane-idle: lost the session bus \([^\n]*\)\n$")
            finally:
                launcher.stop()


class ArgumentsTest(unittest.TestCase):
    """Without any session: the arguments, and the message when nothing can be watched."""

    def run_idle(self, *args, env=None):
        return subprocess.run([ZORVANE_IDLE, *args], capture_output=True, text=True,
                              timeout=10 * PATIENCE, env=env)

    def test_help_version_and_bad_arguments(self):
        for args, status, out, err in (
                (["--help"], 0, r"^usage: zorvane-idle \[--timeout SECONDS\]", r"^$"),
                (["--version"], 0, r"^zorvane-idle \d+\.\d+\n$", r"^$"),
                (["--timeout"], 2, r"^$", r"^zorvane-idle: --timeout wants a number of seconds\n"),
                (["--timeout", "0"], 2, r"^$", r"from 1 to 86400, not '0'\n"),
                (["--timeout", "ten"], 2, r"^$", r"not 'ten'\n"),
                (["--timeout=99999"], 2, r"^$", r"not '99999'\n"),
                (["--fast"], 2, r"^$", r"^zorvane-idle: unknown argument '--fast'\nTry "),
                (["--"], 2, r"^$", r"'--' wants a command after it"),
                (["--", "/nonexistent/saver"], 2, r"^$",
                 r"cannot run '/nonexistent/saver': not found or not executable")):
            with self.subTest(args=args):
                result = self.run_idle(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertRegex(result.stdout, out)
                self.assertRegex(result.stderr, err)

    def test_signals_it_cannot_watch_end_it_with_one_line_and_status_1(self):
        # Descriptors run out just then: signals it blocked could never be read.
        runtime = tempfile.mkdtemp(prefix="zorvane-idle-runtime-")
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        if "ASAN_OPTIONS" in env:
            # LeakSanitizer cannot look at a process that is being traced.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        result = subprocess.run(
            ["strace", "-f", "-o", "/dev/null", "-e", "inject=signalfd4:error=EMFILE",
             ZORVANE_IDLE, "--", "true"], capture_output=True, text=True,
            timeout=10 * PATIENCE, env=env)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr,
                         "zorvane-idle: cannot watch for signals: Too many open files\n")

    def test_no_session_at_all_is_a_clear_message_and_status_1(self):
        runtime = tempfile.mkdtemp(prefix="zorvane-idle-runtime-")
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env["XDG_RUNTIME_DIR"] = runtime
        result = self.run_idle("--", "true", env=env)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^zorvane-idle: no graphical session to watch:\n"
                                        r"  Wayland: .*\n  GNOME: .*\n  X11: .*\n$")


if __name__ == "__main__":
    unittest.main()
