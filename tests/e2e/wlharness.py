"""A real Wayland compositor for the saver: sway, headless, with its Xwayland.

Sway starts with the headless backend and no input devices, one 1024x768
output, in a runtime folder of its own. It refuses to run as root: under root
it runs as nobody (setpriv), and root's clients are let into its Xwayland with
xhost. Screenshots come from grim (screencopy), keys from wtype (a virtual
keyboard each time, with a keymap wtype makes up) or, where the layout
matters, from our virtual-keyboard helper (a user's layout, keys by their
evdev codes, made before the saver starts), pointer moves from our
virtual-pointer helper. The
seat gets that pointer once, as the compositor starts, and keeps it until the
compositor ends, as a desktop keeps its mouse: a pointer made and dropped
around every case let Xwayland ask for a relative pointer on a seat that had
just lost its pointer, which wlroots 0.15 answers by crashing.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from harness import PATIENCE, Saver, stop_process, wait_until

VIRTUAL_POINTER = os.environ.get("VIRTUAL_POINTER", "virtual-pointer")
VIRTUAL_KEYBOARD = os.environ.get("VIRTUAL_KEYBOARD", "virtual-keyboard")
IDLE_INHIBITOR = os.environ.get("IDLE_INHIBITOR", "idle-inhibitor")
OTHERS_GREY = (128, 128, 128)  # the other program's window (IdleInhibitor.cpp)
NOBODY = 65534

_CONFIG = """\
output HEADLESS-1 mode 1024x768 position 0 0
output HEADLESS-2 mode 1024x768 position 1024 0
xwayland enable
default_border none
focus_follows_mouse no
"""


# What the saver's WAYLAND_DEBUG=client log shows once SDL shows its window:
# the request for the surface's shell role, and the answer it then waits for.
_SHELL_ROLE = re.compile(r"-> xdg_wm_base@\d+\.get_xdg_surface\(")
_FIRST_CONFIGURE = re.compile(r"\] xdg_surface@\d+\.configure\(")


def kill_while_window_shows(compositor, saver, timeout=60):
    """Kills the compositor (a process) while the saver (started with
    WAYLAND_DEBUG=client, the compositor already stopped with SIGSTOP) waits
    in SDL for its window's first configure: the compositor runs only in
    slices of a few milliseconds, and is looked at between them, stopped,
    until the saver has asked for its window's role. True when it was killed
    before the saver had the answer; False when the answer came within the
    last slice (the kill then came just after the window showed)."""
    deadline = time.monotonic() + timeout * PATIENCE
    try:
        while not _SHELL_ROLE.search(saver.stderr()):
            if time.monotonic() > deadline or not saver.running():
                raise AssertionError("the saver never showed its window: " + saver.stderr()[-2000:])
            os.kill(compositor.pid, signal.SIGCONT)
            time.sleep(0.002)
            os.kill(compositor.pid, signal.SIGSTOP)
            time.sleep(0.02)  # the saver writes what it sent and read
    finally:
        compositor.kill()
        compositor.wait()
    log = saver.stderr()
    return not _FIRST_CONFIGURE.search(log[_SHELL_ROLE.search(log).start():])


def assert_lost_as_window_shows(test, compositor_class, attempts=5):
    """A saver whose compositor (a new one of compositor_class each time) is
    killed as its window shows ends at once with one line and status 1; again
    with a new compositor where the kill came just after the window showed."""
    for _ in range(attempts):
        with compositor_class() as compositor:
            os.kill(compositor.process.pid, signal.SIGSTOP)
            with Saver(compositor, env={"WAYLAND_DEBUG": "client", "SDL_VIDEODRIVER": "wayland",
                                        "DISPLAY": ""}) as saver:
                caught = kill_while_window_shows(compositor.process, saver)
                compositor.process = None
                test.assertEqual(saver.wait_exit(), 1)
                test.assertEqual(without_wayland_log(saver.stderr()),
                                 "zorvane: lost the connection to the Wayland compositor\n")
        if caught:
            return
    test.skipTest("the compositor answered within every slice it was given")


def without_wayland_log(text):
    """Text written to stderr, less WAYLAND_DEBUG's lines."""
    return "".join(line for line in text.splitlines(True) if not line.startswith("["))


def suppress_wayland_leaks():
    """Under the sanitizers: SDL's Wayland driver leaks a little of its own,
    known by the stacks the slow unwinder finds (see lsan-wayland.supp). True
    when sanitized."""
    if "LSAN_OPTIONS" not in os.environ:
        return False
    os.environ["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"].replace("lsan.supp",
                                                                    "lsan-wayland.supp")
    if "fast_unwind_on_malloc=0" not in os.environ.get("ASAN_OPTIONS", ""):
        os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":fast_unwind_on_malloc=0"
    return True


class PpmShot:
    """A screenshot from grim's PPM output (8-bit RGB)."""

    def __init__(self, data):
        magic, size, depth, pixels = data.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            raise AssertionError("not an 8-bit PPM from grim")
        self.width, self.height = map(int, size.split())
        self._pixels = pixels
        self.pixel_bytes = pixels

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._pixels[i:i + 3])

    def shows(self, colour):
        """True when any pixel has exactly this colour."""
        wanted = bytes(colour)
        at = self._pixels.find(wanted)
        while at >= 0 and at % 3:
            at = self._pixels.find(wanted, at + 1)
        return at >= 0


class Sway:
    def __init__(self, outputs=1):
        self.outputs = outputs
        self.dir = tempfile.mkdtemp(prefix="zorvane-sway-")
        self.runtime = os.path.join(self.dir, "runtime")
        self.process = None
        self.env = None
        self.x_display = None
        self.as_user = []
        self.pointer = None

    def __enter__(self):
        # A start that fails part way (a helper missing) ends what it began:
        # the with block's exit would never run.
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write(_CONFIG)
        if os.getuid() == 0:
            for path in (self.dir, self.runtime):
                os.chown(path, NOBODY, NOBODY)
            os.chmod(self.dir, 0o755)
            os.chmod(config, 0o644)
            self.as_user = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                            "--clear-groups"]
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "SDL_VIDEODRIVER",
                             "XDG_RUNTIME_DIR")}
        sway_env = dict(base, XDG_RUNTIME_DIR=self.runtime, HOME=self.dir,
                        WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_HEADLESS_OUTPUTS=str(self.outputs))
        log = open(os.path.join(self.dir, "sway.log"), "w")
        self.process = subprocess.Popen(self.as_user + ["sway", "-c", config], env=sway_env,
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        socket = wait_until(lambda: self._socket("wayland-"), 10, "sway's Wayland socket")
        ipc = wait_until(lambda: self._socket("sway-ipc."), 10, "sway's IPC socket")
        self.env = dict(base, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=socket,
                        SWAYSOCK=os.path.join(self.runtime, ipc))
        wait_until(lambda: self.swaymsg("-t", "get_outputs").returncode == 0, 10, "sway's IPC")
        # Xwayland starts with the first X client; the display it got is
        # written down by a command sway runs.
        note = os.path.join(self.runtime, "x-display")
        self.swaymsg("exec", "sh -c 'xhost +si:localuser:root >/dev/null; "
                             "echo $DISPLAY > %s'" % note)
        def written():
            if not os.path.exists(note):
                return None
            with open(note) as f:
                return f.read().strip()

        self.x_display = wait_until(written, 10, "Xwayland to start")
        self.env["DISPLAY"] = self.x_display
        # Before any saver, so the seat has a pointer when a saver binds it.
        self.pointer = VirtualPointer(self)

    def ended(self):
        """Why the compositor is gone, from its status and log; None while it runs."""
        if self.process is None or self.process.poll() is None:
            return None
        with open(os.path.join(self.dir, "sway.log")) as f:
            return "sway ended (status %s): %s" % (self.process.returncode, f.read()[-2000:])

    def _socket(self, prefix):
        if self.ended():
            raise AssertionError(self.ended())
        names = [n for n in os.listdir(self.runtime)
                 if n.startswith(prefix) and not n.endswith(".lock")]
        return names[0] if names else None

    def kill(self):
        """The compositor ends; its folder stays."""
        if self.process is not None:
            stop_process(self.process)
            self.process = None
        if self.pointer is not None:
            self.pointer.close()
            self.pointer = None

    def stop(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def swaymsg(self, *args):
        return subprocess.run(["swaymsg", *args], env=self.env, capture_output=True, timeout=10)

    def windows(self):
        """Every window in sway's tree, as (output, name, full screen, visible,
        rect): for the messages of failed waits."""
        import json
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("type") in ("con", "floating_con") and not node.get("nodes"):
                rect = node["rect"]
                found.append((output, node.get("name"), node.get("fullscreen_mode"),
                              node.get("visible"),
                              (rect["x"], rect["y"], rect["width"], rect["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(json.loads(self.swaymsg("-t", "get_tree").stdout), None)
        return found

    def raw_screen(self, output="HEADLESS-1"):
        """The output's pixels, the cursor included where the compositor shows one."""
        return wait_until(lambda: subprocess.run(["grim", "-c", "-o", output, "-t", "ppm", "-"],
                                                 env=self.env, capture_output=True,
                                                 timeout=10).stdout,
                          5, "grim to read the output", interval=0.05)

    def screenshot(self, output="HEADLESS-1"):
        return PpmShot(self.raw_screen(output))

    def picture(self, output="HEADLESS-1"):
        """The output's pixels alone (grim's PPM header is the same every time)."""
        return self.screenshot(output).pixel_bytes

    def people(self, output):
        """Another program's window on `output`, as a user's desktop has them:
        something a cover must hide (a grey toplevel; it also keeps the
        desktop awake, which nothing here asks about). Ended by the caller
        with stop_process."""
        self.swaymsg("focus", "output", output)
        window = subprocess.Popen([IDLE_INHIBITOR], env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        if window.stdout.readline().strip() != "ready":
            stop_process(window)
            raise AssertionError("the other program's window did not show")
        wait_until(lambda: self.screenshot(output).shows(OTHERS_GREY), 5,
                   "the other program's window on " + output)
        return window

    def type(self, *args):
        """wtype, after a pause that lets the saver bind the new keyboard."""
        subprocess.run(["wtype", "-s", "50", *args], env=self.env, check=True, timeout=10)

    def output_size(self):
        import json
        outputs = json.loads(self.swaymsg("-t", "get_outputs").stdout)
        mode = outputs[0]["current_mode"]
        return mode["width"], mode["height"]


class _LineHelper:
    """A device helper on sway's seat: "ready" once the compositor knows the
    device, then one command a line, each answered "ok" once taken."""

    def __init__(self, sway, argv, what):
        self.what = what
        self.process = subprocess.Popen(argv, env=sway.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise AssertionError("the virtual %s did not start; " % what +
                                 (sway.ended() or "sway still runs"))

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "ok":
            raise AssertionError("the virtual %s did not take %r" % (self.what, line))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            stop_process(self.process)
        self.process.stdout.close()


class VirtualPointer(_LineHelper):
    """A pointer on sway's seat for as long as it lives."""

    def __init__(self, sway):
        super().__init__(sway, [VIRTUAL_POINTER], "pointer")

    def move(self, dx, dy):
        self.command("move %d %d" % (dx, dy))


# Keys by where they sit on a pc105 keyboard (evdev codes), named as on a US
# one: what each types is up to the layout.
KEY_CODES = {
    "esc": 1, "1": 2, "2": 3, "minus": 12, "equal": 13, "tab": 15, "q": 16, "e": 18,
    "bracketleft": 26, "ctrl": 29, "a": 30, "f": 33, "apostrophe": 40, "shift": 42, "c": 46,
    "alt": 56, "f1": 59, "altgr": 100, "left": 105,
}


class VirtualKeyboard(_LineHelper):
    """A keyboard on sway's seat with a layout a user sets (setxkbmap's names):
    keys come as a physical keyboard's, by code, and type what the layout says."""

    def __init__(self, sway, layout, variant=None, group=0):
        super().__init__(sway, [VIRTUAL_KEYBOARD, layout] + ([variant] if variant else []),
                         "keyboard")
        if group:
            self.command("group %d" % group)

    def press(self, *chords):
        """Each chord ("ctrl+c", "altgr+q") pressed in order and released in reverse."""
        for chord in chords:
            codes = [KEY_CODES[name] for name in chord.split("+")]
            for code in codes:
                self.command("down %d" % code)
            for code in reversed(codes):
                self.command("up %d" % code)
