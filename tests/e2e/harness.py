"""What every harness and suite shares: waiting, processes, and the saver.

The rules every end-to-end case keeps:
  - Every wait is on something that can be seen (pixels, a process's end, a
    line on stderr, a window's state), with a deadline, never a pause.
  - Input that the saver may rightly absorb (the first move in a new window, a
    move read together with a monitor change, a key while the grabs are being
    taken back, a box that is not yet taking keys) is given again and again, as
    a person goes on moving or typing, until its effect shows: `keep_doing`,
    `Saver.end_with`. One event is sent once only where the case is about that
    one event.
  - No case assumes an order of events that the program does not promise.

A screen (an X server, a compositor) gives the saver `env` and `dir`, and
`picture()` for its frames; on an X server also `mode()` and `windows_named()`.
"""
import hashlib
import os
import subprocess
import time

ZORVANE = os.environ.get("ZORVANE", "zorvane")
CAPTION = "Zorvane Screensaver"
ARMING_CHANGES = 14  # see Saver.wait_armed


# Every wait here is a deadline, never a pause: it ends the moment its
# condition holds, so a generous one costs a passing test nothing. The suite
# runs on shared machines that may be loaded, and under the sanitizers, which
# make a saver's start and end several times slower: every deadline stretches
# by this much.
PATIENCE = 6.0 if os.environ.get("ASAN_OPTIONS") else 3.0


def wait_until(condition, timeout, what, interval=0.02):
    """Polls `condition` until it returns something true; fails after `timeout`
    s, stretched by PATIENCE. `what` may be a function, asked only on failure
    (for a text read then, such as a process's stderr)."""
    timeout *= PATIENCE
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s"
                                 % (timeout, what() if callable(what) else what))
        time.sleep(interval)


def stop_process(process, grace=10):
    """Asks a process to end (SIGTERM) and waits; SIGKILL if it does not go."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# What reading a process's /proc files raises once it has ended: no file, or
# (when it ended between the open and the read) no such process.
_GONE = (FileNotFoundError, ProcessLookupError)


def descendants(pid):
    """Every process below `pid` now (children, theirs, ...), from /proc."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        try:
            tasks = os.listdir("/proc/%d/task" % parent)
        except _GONE:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/children" % (parent, task)) as f:
                    children = [int(c) for c in f.read().split()]
            except _GONE:
                continue
            found.extend(children)
            todo.extend(children)
    return found


def alive(pid):
    """True while `pid` runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except _GONE:
        return False


def keep_doing(action, until, timeout, what, every=0.25):
    """Does `action` until `until()` holds, again every `every` s, as a person
    goes on typing or moving when the first key or move did nothing; fails
    after `timeout` s (stretched by PATIENCE). Returns what `until` returned."""
    def done():
        value = until()
        if value:
            return value
        action()
        return until()

    return wait_until(done, timeout, what, interval=every)


class Saver:
    """The real saver binary on a screen."""

    def __init__(self, server, *args, env=None, command=None):
        self.server = server
        # Looked up now, not when this module was read: a caller may point
        # ZORVANE at another binary after importing the harness.
        command = command if command is not None else (ZORVANE,)
        self.stderr_path = os.path.join(server.dir, "saver-%d.err" % time.monotonic_ns())
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([*command, *args], env=dict(server.env, **(env or {})),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self._stderr)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Ends a saver still running as a session would (SIGTERM), so it gives
        the screen mode back."""
        stop_process(self.process)
        self._stderr.close()

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=5):
        """The exit status, once the saver has ended by itself (within
        `timeout` s stretched by PATIENCE; 0: it has ended already)."""
        timeout *= PATIENCE
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the saver did not end within %.1f s" % timeout)

    def signal(self, number):
        self.process.send_signal(number)

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    # On an X server:

    def wait_full_screen(self, timeout=10, mode=(800, 600)):
        """`mode`: as the screen reports it (600x800 on a monitor turned to portrait)."""
        wait_until(lambda: self.server.mode() == mode or not self.running(), timeout,
                   "the switch to %dx%d" % mode)
        if not self.running():
            raise AssertionError("the saver ended early: " + self.stderr())

    def wait_frames(self, count, timeout=15):
        """Waits until the picture has changed `count` times: at least that many
        frames ran. A change to an all-black screen is not counted: every frame
        has the grid, and black is what shows while the screen is being taken."""
        changes = 0
        last = hashlib.sha1(self.server.picture()).digest()
        deadline = time.monotonic() + timeout * PATIENCE
        while changes < count:
            if not self.running():
                raise AssertionError("the saver ended (status %s) while frames were awaited: %s"
                                     % (self.process.returncode, self.stderr()))
            if time.monotonic() > deadline:
                raise AssertionError("only %d of %d frames seen" % (changes, count))
            picture = self.server.picture()
            current = hashlib.sha1(picture).digest()
            if current != last:
                last = current
                if picture.strip(b"\0"):
                    changes += 1

    def window(self):
        """The saver's own window (not an error box), once it has one."""
        return wait_until(lambda: [w[0] for w in self.server.windows_named(CAPTION) if w[1] == 800],
                          10, "the saver's window")[0]

    def end_with(self, action, what, timeout=10, every=0.25, ending=None):
        """Does `action` (a key, a move) again and again until the saver has
        ended, or `ending()` shows it is ending, and returns its exit status:
        for input it may rightly absorb, or frames that arm the exit some time
        after start. An ending saver lets the input go before its process
        ends (slowly, under the sanitizers): where the case looks at where
        input went, `ending` and a longer `every` keep the repeats from
        reaching the desktop."""
        ended = lambda: not self.running() or (ending is not None and ending())
        keep_doing(action, ended, timeout, what + " to end the saver", every=every)
        return self.wait_exit()

    def press_until_ended(self, key, timeout=10, interval=0.25):
        """The same with a key pressed through XTest; the exit status."""
        return self.end_with(lambda: self.server.xdotool("key", key), key, timeout, interval)

    def move_until_ended(self, dx, dy, timeout=10):
        """The same with a relative pointer move through XTest."""
        return self.end_with(
            lambda: self.server.xdotool("mousemove_relative", "--", str(dx), str(dy)),
            "a move by (%d, %d)" % (dx, dy), timeout)

    def wait_armed(self, mode=(800, 600)):
        """Past the tenth frame: the exit is armed. Fourteen changes of the
        picture from the switch on: up to three may be the desktop giving way to
        the saver's windows (the mode's own, a cover on another monitor), the
        rest are frames, with one to spare."""
        self.wait_full_screen(mode=mode)
        self.wait_frames(ARMING_CHANGES)
