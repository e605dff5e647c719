"""Ending on user input, with real XTest events on a real X server."""
import unittest

from harness import Saver
from xharness import OtherClient, ServerTestCase

# Keys that make a character end the saver once it is armed.
ENDING_KEYS = ["a", "shift+z", "5", "comma", "space", "Return", "KP_Enter", "Escape",
               "BackSpace", "ctrl+c"]
# Keys that make no character leave it running.
HARMLESS_KEYS = ["Tab", "shift+Tab", "Left", "Up", "Down", "Right", "F1", "F5", "Insert",
                 "Delete", "Home", "End", "Prior", "Next", "Shift_L", "Control_L", "Alt_L",
                 "alt+x", "alt+Return"]


# Layouts as users set them: setxkbmap's arguments, the group in use (1: the
# second layout, switched to), the keys that end the saver and the keys that
# must not. Ctrl with a letter counts whatever the alphabet; Alt combinations
# and dead keys alone type nothing.
LAYOUTS = [
    ("ru", ["ru"], 0, ["ctrl+Cyrillic_es", "Cyrillic_ef"], ["alt+Cyrillic_es"]),
    ("us,ru switched to ru", ["us,ru"], 1, ["ctrl+Cyrillic_es", "Cyrillic_ef"],
     ["ctrl+alt+Cyrillic_es"]),
    ("gr", ["gr"], 0, ["ctrl+Greek_alpha", "Greek_alpha"], ["alt+Greek_alpha"]),
    ("cz", ["cz"], 0, ["ctrl+ecaron", "ecaron"], ["alt+ecaron"]),
    ("de", ["de"], 0, ["udiaeresis", "ctrl+udiaeresis", "ssharp", "ISO_Level3_Shift+q"],
     ["dead_acute"]),
    ("us intl", ["us", "-variant", "intl"], 0, ["ctrl+a", "dead_acute e"], ["dead_acute"]),
]


def set_layout(server, arguments, group):
    server.run("setxkbmap", *arguments)
    if group:
        switch = OtherClient(server.display)
        switch.lock_group(group)
        switch.close()


class InputTest(ServerTestCase):
    def setUp(self):
        self.assertEqual(self.x.mode(), (1024, 768))
        self.x.run("setxkbmap", "us")
        # Pointer at the origin, so the saver's first pointer position is known.
        self.x.xdotool("mousemove", "0", "0")

    def armed_saver(self):
        saver = Saver(self.x)
        saver.wait_armed()
        return saver

    def assert_still_running(self, saver):
        # Input is handled between frames: a few more frames mean it was seen.
        saver.wait_frames(5)
        self.assertTrue(saver.running())

    def assert_ended(self, saver):
        self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(self.x.mode(), (1024, 768))

    def test_keys_that_make_no_character_leave_it_running(self):
        with self.armed_saver() as saver:
            for key in HARMLESS_KEYS:
                self.x.xdotool("key", key)
            self.assert_still_running(saver)
            self.x.xdotool("key", "q")
            self.assert_ended(saver)

    def test_each_character_key_ends_it(self):
        for key in ENDING_KEYS:
            with self.subTest(key=key), self.armed_saver() as saver:
                self.x.xdotool("key", key)
                self.assert_ended(saver)

    def test_a_character_made_with_altgr_ends_it(self):
        self.x.run("setxkbmap", "de")
        with self.armed_saver() as saver:
            self.x.xdotool("key", "ISO_Level3_Shift+q")  # '@' on a German layout
            self.assert_ended(saver)

    def test_keys_of_every_layout_end_it_or_not_by_what_they_type(self):
        for name, arguments, group, ending, harmless in LAYOUTS:
            set_layout(self.x, arguments, group)
            with self.subTest(layout=name, keys="harmless"), self.armed_saver() as saver:
                self.x.xdotool("key", *harmless)
                self.assert_still_running(saver)
            for key in ending:
                with self.subTest(layout=name, key=key), self.armed_saver() as saver:
                    self.x.xdotool("key", *key.split())
                    self.assert_ended(saver)

    def test_a_pointer_move_ends_it_only_beyond_four_pixels(self):
        with self.armed_saver() as saver:
            self.x.xdotool("mousemove_relative", "3", "1")
            self.assert_still_running(saver)
            self.assertEqual(saver.move_until_ended(3, 2), 0)
            self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_real_mouse_wakes_it_and_a_creeping_one_does_not(self):
        # A real mouse reports every step: 4 px every 2 ms is 200 px in a tenth
        # of a second; 1 px every tenth of a second is no movement anyone made.
        for step, pause, ends in (("4", "0.002", True), ("1", "0.1", False)):
            with self.subTest(step=step, pause=pause), self.armed_saver() as saver:
                moves = []
                for _ in range(50 if ends else 20):
                    moves += ["mousemove_relative", step, "0", "sleep", pause]
                self.x.xdotool(*moves)
                if ends:
                    self.assert_ended(saver)
                else:
                    self.assert_still_running(saver)
                self.x.xdotool("mousemove", "0", "0")

    def test_moves_the_window_and_the_mode_made_are_not_the_users(self):
        # Mid-desktop at start: the window first lies centred on the desktop,
        # then at the origin for the 800x600 mode, so the pointer's window
        # coordinates jump by (112, 83) while the user does nothing.
        for start in (("512", "384"), ("700", "500"), ("0", "0")):
            with self.subTest(pointer=start):
                self.x.xdotool("mousemove", *start)
                with self.armed_saver() as saver:
                    self.x.xdotool("mousemove_relative", "1", "0")
                    self.assert_still_running(saver)
                    self.x.xdotool("mousemove_relative", "--", "-4", "0")
                    self.assert_still_running(saver)
                    self.assertEqual(saver.move_until_ended(5, 0), 0)
                    self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_click_without_movement_leaves_it_running(self):
        with self.armed_saver() as saver:
            self.x.xdotool("click", "1")
            self.x.xdotool("click", "3")
            self.assert_still_running(saver)

    def test_input_before_arming_is_ignored(self):
        with Saver(self.x) as saver:
            saver.wait_full_screen()
            # Sent before the first frames have been seen on screen: the key may
            # land in any of frames 0 to 10, none of which are armed.
            self.x.xdotool("key", "a")
            saver.wait_frames(12)
            self.assertTrue(saver.running())


if __name__ == "__main__":
    unittest.main()
