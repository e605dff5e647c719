"""The saver on a desktop with a window manager (openbox): windows that take the
focus while it covers the screen never get what the user types, and what other
programs do to its window never leaves it hidden or running unseen."""
import os
import re
import subprocess
import tempfile
import time
import unittest

import test_screens
from harness import Saver, stop_process, wait_until
from xharness import OtherClient, ServerTestCase, start_openbox


class WithOpenbox:
    """Openbox managing the class's X server for all its cases."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wm = start_openbox(cls.x)

    @classmethod
    def tearDownClass(cls):
        stop_process(cls.wm)
        super().tearDownClass()


class DesktopTest(WithOpenbox, ServerTestCase):
    def setUp(self):
        self.x.xdotool("mousemove", "0", "0")

    def start(self, *command, name):
        """A client of the desktop, and its window once mapped."""
        client = subprocess.Popen(list(command), env=self.x.env, stdin=subprocess.DEVNULL,
                                  stdout=self.output, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, client)
        window = wait_until(lambda: self.x.run("xdotool", "search", "--onlyvisible", "--name",
                                               name, check=False).stdout.split(),
                            10, "the window " + name)[0].decode()
        return client, window

    def screen_given_back(self):
        """The ending saver has put the desktop's mode back: the keys are the
        desktop's again."""
        return self.x.mode() == (1024, 768)

    def focus(self):
        return self.x.run("xdotool", "getwindowfocus").stdout.decode().strip()

    def setup_output(self):
        self.output = tempfile.TemporaryFile()
        self.addCleanup(self.output.close)

    def test_a_dialog_popping_up_does_not_get_the_key_that_ends_the_saver(self):
        self.setup_output()
        with Saver(self.x) as saver:
            saver.wait_armed()
            ours = str(int(saver.window(), 16))
            dialog, _ = self.start("xmessage", "-buttons", "Yes:7,No:3", "-default", "Yes",
                                   "Delete all files?", name="xmessage")
            # Openbox gives the new window the focus; the saver takes it back.
            # (Where it does not, the keys below tell.)
            try:
                wait_until(lambda: self.focus() == ours, 2, "the focus back on the saver")
            except AssertionError:
                pass
            # A key met while the grabs are taken back may go nowhere: the
            # user presses again, once the last key has had time to end it.
            # None may reach the dialog.
            self.assertEqual(saver.end_with(lambda: self.x.xdotool("key", "Return"), "Return",
                                            every=2, ending=self.screen_given_back), 0)
            self.assertIsNone(dialog.poll(), "the dialog answered the key")
        self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_word_typed_after_another_window_took_the_focus_never_reaches_it(self):
        self.setup_output()
        typist, window = self.start("stdbuf", "-oL", "xev", "-event", "keyboard",
                                    name="Event Tester")
        with Saver(self.x) as saver:
            saver.wait_armed()
            self.x.xdotool("key", "alt+Tab")  # switching windows does not end it
            saver.wait_frames(3)
            self.assertTrue(saver.running())
            self.x.xdotool("windowfocus", window)
            # Typed again while the saver runs: the grabs are being taken back
            # and may swallow a word; none of its letters may reach the window.
            self.assertEqual(saver.end_with(
                lambda: self.x.xdotool("type", "--delay", "0", "yes"), "typing", every=2,
                ending=self.screen_given_back), 0)
        stop_process(typist)
        self.output.seek(0)
        # The first key ends the saver and goes nowhere else; on a loaded
        # machine xdotool may type the last letters only once the saver has
        # gone and the desktop has the keyboard again: they are the desktop's.
        typed = "".join(re.findall(r"KeyPress event.*?keysym 0x[0-9a-f]+, (\w+)\)",
                                   self.output.read().decode(), re.S))
        self.assertIn(typed, ("", "s", "es"), "keys the other window got while the saver ran")
        self.assertEqual(self.x.mode(), (1024, 768))

    def test_a_keyboard_held_for_a_moment_at_start_is_taken_once_let_go(self):
        holder = OtherClient(self.x.display)
        self.addCleanup(holder.close)
        self.assertEqual(holder.grab_keyboard(), 0)
        with Saver(self.x) as saver:
            # The screen is taken before the input: the saver is waiting for
            # the keyboard now, and gets it once let go.
            saver.wait_full_screen()
            holder.release_keyboard()
            saver.wait_armed()
            self.assertEqual(holder.grab_keyboard(), 1, "the saver holds the keyboard")
            self.assertNotIn("holds the keyboard", saver.stderr())
            self.x.xdotool("key", "a")
            self.assertEqual(saver.wait_exit(), 0)
        self.assertEqual(holder.grab_keyboard(), 0, "and lets it go at the end")
        holder.release_keyboard()

    def test_a_keyboard_never_let_go_is_said_and_a_move_still_ends_it(self):
        holder = OtherClient(self.x.display)
        self.addCleanup(holder.close)
        self.assertEqual(holder.grab_keyboard(), 0)
        try:
            with Saver(self.x) as saver:
                saver.wait_armed()
                self.assertIn("another program holds the keyboard or the pointer",
                              saver.stderr())
                self.assertEqual(saver.move_until_ended(10, 0), 0)
        finally:
            holder.release_keyboard()
        self.assertEqual(self.x.mode(), (1024, 768))


class MenuLeftOpenTest(WithOpenbox, ServerTestCase):
    """Another program holds the keyboard and the pointer when the saver
    starts (a menu left open): the user coming back still ends the saver,
    and the input is the saver's as soon as the menu lets go."""

    def setUp(self):
        self.menu = OtherClient(self.x.display)
        self.addCleanup(self.menu.close)
        self.assertEqual(self.menu.grab_keyboard(), 0)
        self.assertEqual(self.menu.grab_pointer(), 0)

    def hold(self, key):
        """Down as long as a person holds a key: the saver sees it down from
        the server's key map, between frames."""
        self.x.xdotool("keydown", key)
        time.sleep(0.1)
        self.x.xdotool("keyup", key)

    def press_return(self):
        self.hold("Return")

    def test_a_move_or_a_key_ends_it_while_the_menu_holds_the_input(self):
        for wake in ("move", "key"):
            with self.subTest(wake=wake), Saver(self.x) as saver:
                saver.wait_armed()
                self.assertIn("another program holds the keyboard or the pointer",
                              saver.stderr())
                if wake == "move":
                    self.assertEqual(saver.move_until_ended(10, 0), 0)
                else:
                    # Held as long as a person holds a key: the saver sees
                    # it down from the server's key map, between frames.
                    self.assertEqual(saver.end_with(self.press_return, "Return", every=0.5), 0)
            self.assertEqual(self.x.mode(), (1024, 768))

    def test_letters_of_every_layout_end_it_while_the_menu_holds_the_input(self):
        # Read from the server's key map in the layout in use: its letters
        # end the saver, a dead key alone or Tab does not.
        self.addCleanup(self.x.run, "setxkbmap", "us")
        hold = lambda key: lambda: self.hold(key)
        for layout, letter in (("ru", "Cyrillic_ef"), ("gr", "Greek_alpha"), ("cz", "ecaron"),
                               ("de", "udiaeresis")):
            self.x.run("setxkbmap", layout)
            with self.subTest(layout=layout), Saver(self.x) as saver:
                saver.wait_armed()
                if layout == "de":
                    for key in ("dead_acute", "Tab"):
                        hold(key)()
                    saver.wait_frames(5)
                    self.assertTrue(saver.running(), "a dead key or Tab ended it")
                self.assertEqual(saver.end_with(hold(letter), letter, every=0.5), 0)

    def test_the_input_is_taken_once_the_menu_lets_go(self):
        with Saver(self.x) as saver:
            saver.wait_armed()
            self.menu.release_pointer()
            self.menu.release_keyboard()
            # The saver takes both; the menu can have neither back. Asked
            # seldom: each asking holds the keyboard for a moment, and a
            # saver trying just then would fail that try.
            def saver_holds():
                if self.menu.grab_keyboard() == 0:
                    self.menu.release_keyboard()
                    return False
                if self.menu.grab_pointer() == 0:
                    self.menu.release_pointer()
                    return False
                return True
            wait_until(saver_holds, 10, "the saver to hold the input", interval=0.5)
            self.assertEqual(saver.press_until_ended("Return"), 0)
        self.assertEqual(self.menu.grab_keyboard(), 0, "and it lets go at the end")


class OtherClientsUnderOpenboxTest(WithOpenbox, test_screens.OtherClientsTest):
    """Windows raising themselves, and the saver's window unmapped or
    destroyed, with a window manager in between."""


if __name__ == "__main__":
    unittest.main()
