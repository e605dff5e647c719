"""A real X server for the saver to run on, and ways to drive and watch it.

XServer starts Xorg with the dummy video driver: a real X server whose screen
lives in memory, with a 1024x768 desktop and, unless told otherwise, an
800x600 mode to switch to (RandR mode switching really happens). Input comes
through XTest (xdotool), pixels through xwd, modes through xrandr. Every
process is started here and stopped by its own process id.

The waiting, the process helpers and the saver itself are in harness.py.
"""
import ctypes
import os
import re
import struct
import subprocess
import tempfile
import time
import unittest

from harness import CAPTION, stop_process, wait_until

FRAME_COUNTER = os.environ.get("FRAME_COUNTER", "frame-counter")
HOST_WINDOW = os.environ.get("HOST_WINDOW", "host-window")
CURSOR_SHOWN = os.environ.get("CURSOR_SHOWN", "cursor-shown")

# The desktop's colour. Never in the saver's picture (black, the grid's grey,
# shaded red, green and blue balls, the red credit) nor on a cover (black): a
# check that reads a monitor as covered or a window as hidden fails wherever
# the desktop shows through.
DESKTOP = (0x30, 0x60, 0xC0)

# A 1024x768 desktop; the 800x600 mode is offered only when asked for.
_XORG_CONF = """\
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "BlankTime" "0"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync {hsync}
  VertRefresh {vrefresh}
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
{extra_modeline}EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes {modes}
    Virtual {virtual}
  EndSubSection
EndSection
"""


class _WindowAttributes(ctypes.Structure):  # XSetWindowAttributes, in Xlib's order
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class _ScreenSaverInfo(ctypes.Structure):  # XScreenSaverInfo
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]


# One for the process (Xlib's handler is): ctypes must never free it while Xlib holds it.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_IGNORE_ERRORS = _ERROR_HANDLER(lambda display, error: 0)


class OtherClient:
    """Another client of the server, speaking Xlib through ctypes: what a menu,
    a pop-up, an idle tool or a hostile program does to the screen. Errors
    the server sends it are ignored (Xlib's own handler would end the test)."""

    def __init__(self, display):
        x = self._x = ctypes.CDLL("libX11.so.6")
        pointer, window = ctypes.c_void_p, ctypes.c_ulong
        x.XOpenDisplay.restype = pointer
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = window
        x.XDefaultRootWindow.argtypes = [pointer]
        x.XGrabKeyboard.argtypes = [pointer, window, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_ulong]
        x.XUngrabKeyboard.argtypes = [pointer, ctypes.c_ulong]
        x.XCreateSimpleWindow.restype = window
        x.XCreateSimpleWindow.argtypes = [pointer, window, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_ulong, ctypes.c_ulong]
        x.XChangeWindowAttributes.argtypes = [pointer, window, ctypes.c_ulong,
                                              ctypes.POINTER(_WindowAttributes)]
        for name in ("XMapRaised", "XRaiseWindow", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [pointer, window]
        x.XSync.argtypes = [pointer, ctypes.c_int]
        x.XCloseDisplay.argtypes = [pointer]
        x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x.XSetErrorHandler(_IGNORE_ERRORS)
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise AssertionError("cannot open " + display)

    def grab_keyboard(self):
        """0 when the keyboard is now ours; 1 (AlreadyGrabbed) when another holds it."""
        root = self._x.XDefaultRootWindow(self._display)
        status = self._x.XGrabKeyboard(self._display, root, 0, 1, 1, 0)  # async, async, now
        self._x.XSync(self._display, 0)
        return status

    def grab_pointer(self):
        """0 when the pointer is now ours (its moves come to us); 1 when another holds it."""
        self._x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        root = self._x.XDefaultRootWindow(self._display)
        status = self._x.XGrabPointer(self._display, root, 0, 0x4 | 0x8 | 0x40, 1, 1, 0, 0, 0)
        self._x.XSync(self._display, 0)
        return status

    def release_pointer(self):
        self._x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x.XUngrabPointer(self._display, 0)
        self._x.XSync(self._display, 0)

    def release_keyboard(self):
        self._x.XUngrabKeyboard(self._display, 0)
        self._x.XSync(self._display, 0)

    def popup(self, x, y, width, height):
        """A white window no window manager handles (a pop-up, a notification),
        mapped on top; it lasts as long as this connection."""
        root = self._x.XDefaultRootWindow(self._display)
        window = self._x.XCreateSimpleWindow(self._display, root, x, y, width, height, 0, 0,
                                             0xFFFFFF)
        attributes = _WindowAttributes(override_redirect=1)
        self._x.XChangeWindowAttributes(self._display, window, 1 << 9,  # CWOverrideRedirect
                                        ctypes.byref(attributes))
        self._x.XMapRaised(self._display, window)
        self._x.XSync(self._display, 0)
        return window

    def call(self, request, window):
        """XRaiseWindow, XUnmapWindow, XDestroyWindow, ... on any client's
        window (an id as xwininfo prints it, or a number), then XSync."""
        window = int(window, 0) if isinstance(window, str) else window
        getattr(self._x, request)(self._display, window)
        self._x.XSync(self._display, 0)

    def lock_group(self, group):
        """The keyboard's layout group in use (0: the first of setxkbmap's
        layouts), as a layout switch sets it."""
        self._x.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
        self._x.XkbLockGroup(self._display, 0x100, group)  # XkbUseCoreKbd
        self._x.XSync(self._display, 0)

    def focus(self):
        """The keyboard focus: a window's id, 0 for None, 1 for PointerRoot."""
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self._x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_int)]
        self._x.XGetInputFocus(self._display, ctypes.byref(focus), ctypes.byref(revert))
        return focus.value

    def set_focus(self, window):
        """The keyboard focus to a window (0: None, 1: PointerRoot), as a
        window manager or a program gives it."""
        self._x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_ulong]
        self._x.XSetInputFocus(self._display, window, 1, 0)  # RevertToPointerRoot, now
        self._x.XSync(self._display, 0)

    def _saver_info(self):
        xss = ctypes.CDLL("libXss.so.1")
        xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                              ctypes.POINTER(_ScreenSaverInfo)]
        info = _ScreenSaverInfo()
        if not xss.XScreenSaverQueryInfo(self._display, self._x.XDefaultRootWindow(self._display),
                                         ctypes.byref(info)):
            raise AssertionError("no screen-saver extension")
        return info

    def idle_seconds(self):
        """How long the server has seen no input (the screen-saver extension)."""
        return self._saver_info().idle / 1000.0

    def server_saver(self):
        """The server's own screen saver as the screen-saver extension tells:
        "off", "on" or "disabled", and what it does when on: "blanked",
        "internal" (its own window) or "external" (a client stands in)."""
        info = self._saver_info()
        return ({0: "off", 1: "on", 3: "disabled"}.get(info.state, str(info.state)),
                {0: "blanked", 1: "internal", 2: "external"}.get(info.kind, str(info.kind)))

    def close(self):
        self._x.XCloseDisplay(self._display)


class Screenshot:
    """The root window's pixels, read from xwd's output (ZPixmap, 24 or 32 bits a pixel)."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = header[0], header[4], header[5]
        self._byte_order = header[7]
        self._bits_per_pixel = header[11]
        self._bytes_per_line = header[12]
        self._masks = header[14:17]
        colours = header[19]
        self._pixels = data[header_size + 12 * colours:]
        self.pixel_bytes = self._pixels  # the picture alone: no header, no colour map
        if self._bits_per_pixel not in (24, 32):
            raise AssertionError("expected 24 or 32 bits a pixel, got %d" % self._bits_per_pixel)
        self._bytes = self._bits_per_pixel // 8

    def pixel(self, x, y):
        offset = y * self._bytes_per_line + self._bytes * x
        word = self._pixels[offset:offset + self._bytes]
        value = int.from_bytes(word, "little" if self._byte_order == 0 else "big")
        return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in self._masks)

    def write_png(self, path):
        """Writes the picture as an 8-bit RGB PNG (zlib only, no other library)."""
        import zlib
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                rows.extend(self.pixel(x, y))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
            f.write(chunk(b"IEND", b""))


class XServer:
    """Xorg on a display number of its own choosing, stopped by its process id."""

    def __init__(self, with_800x600=True, virtual=(1024, 768), arguments=()):
        self.with_800x600 = with_800x600
        self.arguments = list(arguments)  # more of Xorg's: "-extension", "NAME" turns one off
        self.virtual = "%d %d" % virtual  # the screen: larger than the mode where asked
        self.dir = tempfile.mkdtemp(prefix="zorvane-x-")
        self.process = None
        self.display = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        if self.with_800x600:
            conf = _XORG_CONF.format(
                hsync="30.0-70.0", vrefresh="50.0-75.0", modes='"1024x768" "800x600"',
                extra_modeline='  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync\n',
                virtual=self.virtual)
        else:
            # Sync ranges that only the 1024x768 line meets, so no 800x600 mode is
            # offered, not even one of the driver's built-in ones.
            conf = _XORG_CONF.format(hsync="48.2-48.5", vrefresh="59.9-60.1", modes='"1024x768"',
                                     extra_modeline="", virtual=self.virtual)
        conf_path = os.path.join(self.dir, "xorg.conf")
        with open(conf_path, "w") as f:
            f.write(conf)
        empty = os.path.join(self.dir, "conf.d")
        os.makedirs(empty, exist_ok=True)
        read_fd, write_fd = os.pipe()
        errors = open(os.path.join(self.dir, "xorg.err"), "w")
        self.process = subprocess.Popen(
            ["Xorg", "-displayfd", str(write_fd), "-config", conf_path, "-configdir", empty,
             "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts",
             "-logfile", os.path.join(self.dir, "xorg.log"), *self.arguments],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=errors)
        errors.close()
        os.close(write_fd)
        self.display = self._display_number(read_fd, self.process, "Xorg")
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("WAYLAND_DISPLAY", None)  # X11, even when run from a Wayland session
        paint = ["xsetroot", "-solid", "#%02x%02x%02x" % DESKTOP]
        if "RANDR" in self.arguments:  # no modes to ask for
            wait_until(lambda: self.run(*paint, check=False).returncode == 0, 10,
                       "the X server to answer")
        else:
            wait_until(lambda: self.mode() is not None, 10, "the X server to answer")
            self.run(*paint)

    def _display_number(self, read_fd, process, name):
        """The display a server started with -displayfd says it took."""
        number = b""
        deadline = time.monotonic() + 30
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or process.poll() is not None:
                    self.stop()
                    raise AssertionError("%s did not start; see %s" % (name, self.dir))
                byte = pipe.read(1)
                if not byte:
                    continue
                number += byte
        return ":" + number.decode().strip()

    def stop(self):
        if self.process is not None:
            stop_process(self.process)
        self.process = None

    def people(self, left, top, text="Private"):
        """Another program's window at (left, top), 300 x 100, white with black
        text, as a user's desktop has them: something a cover must hide. (No
        window manager here: it is mapped on top.) Stopped by the caller."""
        window = subprocess.Popen(["xmessage", "-geometry", "300x100+%d+%d" % (left, top),
                                   "-bg", "white", text], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: any(w[3:] == (left, top) for w in self.windows_named("xmessage")),
                   5, "the other program's window")
        return window

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=False,
                                timeout=30)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (args, result.stderr.decode(errors="replace")))
        return result

    def mode(self):
        """The screen's current (width, height), or None if the server does not answer."""
        result = self.run("xrandr", "--current", check=False)
        if result.returncode != 0:
            return None
        first = result.stdout.decode().splitlines()[0]
        current = first.split("current", 1)[1].split(",", 1)[0].split("x")
        return int(current[0]), int(current[1])

    def monitors(self):
        """Each lit monitor's (width, height, x, y), from xrandr --listmonitors."""
        found = []
        for line in self.run("xrandr", "--listmonitors").stdout.decode().splitlines()[1:]:
            geometry = re.search(r"(\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", line)
            found.append(tuple(int(v) for v in geometry.groups()))
        return found

    def offers_mode(self, width, height):
        lines = self.run("xrandr", "--current").stdout.decode().splitlines()
        return any(line.split() and line.split()[0] == "%dx%d" % (width, height) for line in lines[1:])

    def raw_screen(self):
        # A screen being resized (a monitor switched on, a mode changed) fails
        # xwd's read with BadMatch for a moment.
        return wait_until(lambda: self.run("xwd", "-root", "-silent", check=False).stdout, 5,
                          "xwd to read the screen", interval=0.05)

    def screenshot(self):
        return Screenshot(self.raw_screen())

    def picture(self):
        """The screen's pixels alone. xwd's header is no part of the picture: its
        colour map can differ between two reads of the same screen."""
        return self.screenshot().pixel_bytes

    def xdotool(self, *args, check=True):
        """xdotool with these arguments; `check=False` where the window it
        names may be gone (a repeated key on a box the last one closed)."""
        self.run("xdotool", *args, check=check)

    def cursor_shown(self):
        """True when the cursor where the pointer is now shows anything (XFixes)."""
        return self.run(CURSOR_SHOWN).stdout.decode().strip() == "shown"

    def frame_rate(self, window, seconds):
        """Frames a second the window shows, counted from outside with X DAMAGE."""
        frames, counted = self.run(FRAME_COUNTER, window, str(seconds)).stdout.split()
        return int(frames) / float(counted)

    def windows_named(self, name):
        """(id, width, height, x, y) of every window with this name, from xwininfo's tree."""
        return self._windows('"%s"' % name)

    def windows_of(self, program):
        """The same of every window whose class hint names this program, named or not."""
        return self._windows('("%s" ' % program)

    def _windows(self, mark):
        found = []
        # A window destroyed while xwininfo walks the tree fails the walk
        # (BadWindow): walked again.
        walk = lambda: self.run("xwininfo", "-root", "-tree", check=False)
        tree = wait_until(lambda: (lambda r: r.returncode == 0 and r.stdout)(walk()), 5,
                          "xwininfo to walk the window tree").decode(errors="replace")
        for line in tree.splitlines():
            line = line.strip()
            if not line.startswith("0x") or mark not in line:
                continue
            geometry = re.search(r"\)\s+(\d+)x(\d+)([+-]\d+)([+-]\d+)", line)  # WxH+X+Y
            found.append((line.split()[0], *(int(v) for v in geometry.groups())))
        return found


def start_openbox(server):
    """A window manager on the server, managing it once this returns.

    Openbox names itself on the root window before it reads the requests of
    windows being mapped; one mapped in between stays unmapped for good. What
    it runs with --startup runs once it has started."""
    started = os.path.join(server.dir, "openbox-started-%d" % time.monotonic_ns())
    wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + started],
                          env=server.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(started) or wm.poll() is not None, 10,
               "openbox to manage the screen")
    if wm.poll() is not None:
        raise AssertionError("openbox ended at start (status %d)" % wm.returncode)
    return wm


def message_box(server):
    """The error box: a window with the application's caption, smaller than the saver's."""
    boxes = [w for w in server.windows_named(CAPTION) if w[1] < 800]
    return boxes[0][0] if boxes else None


class TurnableXServer(XServer):
    """Xephyr, a nested X server whose screen turns (xrandr --rotate, --reflect)
    as a monitor set to portrait does, in a window of the dummy Xorg, which
    cannot turn its own. Its screen starts at 1024x768 and offers 800x600."""

    def start(self):
        super().start()
        self.outer_env = self.env
        self.nested = None
        self.start_nested()

    def start_nested(self):
        """A new Xephyr in place of the last one (a turn starts from a fresh
        server: Xephyr's own faults are not what a case tries)."""
        self.stop_nested()
        read_fd, write_fd = os.pipe()
        self.nested_log = os.path.join(self.dir, "xephyr-%d.err" % time.monotonic_ns())
        with open(self.nested_log, "w") as errors:
            self.nested = subprocess.Popen(
                ["Xephyr", "-displayfd", str(write_fd), "-screen", "1024x768", "-noreset",
                 "-nolisten", "tcp"],
                env=self.outer_env, pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=errors)
        os.close(write_fd)
        self.display = self._display_number(read_fd, self.nested, "Xephyr")
        self.env = dict(self.outer_env, DISPLAY=self.display)
        wait_until(lambda: self.mode() is not None, 10, "Xephyr to answer")
        self.run("xsetroot", "-solid", "#%02x%02x%02x" % DESKTOP)

    def nested_crash(self):
        """Xephyr's own report when it died during the round (it does, now and
        then, under load, whoever its clients are), else None. A client sees
        the connection go before Xephyr has quite ended: given a few seconds."""
        if self.nested is None:
            return None
        try:
            self.nested.wait(5)
        except subprocess.TimeoutExpired:
            return None
        with open(self.nested_log, errors="replace") as log:
            return "Xephyr ended with status %s\n%s" % (self.nested.returncode, log.read())

    def stop_nested(self):
        if getattr(self, "nested", None) is not None:
            stop_process(self.nested)
        self.nested = None

    def stop(self):
        self.stop_nested()
        super().stop()

    def turn(self, *how):
        """xrandr's --rotate / --reflect for the one output, e.g. turn("--rotate", "left")."""
        self.run("xrandr", "--output", "default", *how)

    def layout(self):
        """The output's line from xrandr: its mode, place, rotation and reflection."""
        return [line for line in self.run("xrandr", "--current").stdout.decode().splitlines()
                if line.startswith("default ")][0]


class ServerTestCase(unittest.TestCase):
    """Tests that share one X server, started for the class and stopped after it."""

    with_800x600 = True
    server_arguments = ()
    server = XServer  # or TurnableXServer

    @classmethod
    def setUpClass(cls):
        cls.x = cls.server(with_800x600=cls.with_800x600,
                           arguments=cls.server_arguments).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)
