"""What the Windows build hands out: one self-contained zorvane.scr with the
resources Windows reads, and the download around it."""
import os
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import pefile

SCR = os.environ["ZORVANE_SCR"]
ZIP = os.environ["ZORVANE_ZIP"]
OBJDUMP = "x86_64-w64-mingw32-objdump"
DESCRIPTION = "VEVEVEZ <Zorvane Screensaver>"
# What every Windows has: nothing of ours or of the toolchain's beside the .scr.
SYSTEM_DLLS = {"advapi32.dll", "dwmapi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
               "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll",
               "user32.dll", "version.dll", "winmm.dll"}


def resource(kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", "--type=%s" % kind, "--name=%s" % name, SCR],
                          capture_output=True, check=True).stdout


def description_directory(image):
    """The bytes the PE image's description data directory (entry 7) points at."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], \
        struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    rva, size = struct.unpack_from("<II", image, optional + 112 + 8 * 7)
    for k in range(sections):
        virtual_size, virtual_address, _, raw = struct.unpack_from(
            "<IIII", image, optional + optional_size + 40 * k + 8)
        if virtual_address <= rva < virtual_address + virtual_size:
            return image[raw + rva - virtual_address:raw + rva - virtual_address + size]
    return b""


class ScrTest(unittest.TestCase):
    def test_is_a_64_bit_gui_program_importing_only_system_dlls(self):
        headers = subprocess.run([OBJDUMP, "-p", SCR], capture_output=True, text=True,
                                 check=True).stdout
        self.assertIn("file format pei-x86-64", headers)
        self.assertIn("Subsystem\t\t00000002\t(Windows GUI)", headers)
        dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines()
                if "DLL Name:" in line}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_carries_the_description_twice_the_icon_the_name_and_a_version(self):
        self.assertEqual(resource(10, "DESCRIPTION"), (DESCRIPTION + "\0").encode("utf-16-le"))
        self.assertEqual(description_directory(open(SCR, "rb").read()), (DESCRIPTION + "\0").encode())
        # The icon group names MAINICON and holds one 32 x 32 image of 32 bits.
        group = resource(14, "MAINICON")
        self.assertEqual(group[4:6], b"\x01\x00")
        self.assertEqual(group[6:8], b"\x20\x20")
        self.assertEqual(group[12:14], b"\x20\x00")
        # String 1, the name in the Screen Saver settings: block 1, first entry.
        strings = resource(6, 1)
        length = int.from_bytes(strings[2:4], "little")
        self.assertEqual(strings[4:4 + 2 * length].decode("utf-16-le"), "Zorvane Screensaver")
        self.assertIn("1.0".encode("utf-16-le"), resource(16, 1))

    def test_ships_without_debugging_sections_with_its_checksum_and_a_debug_copy_beside(self):
        def sections(path):
            listing = subprocess.run([OBJDUMP, "-h", path], capture_output=True, text=True,
                                     check=True).stdout
            return set(re.findall(r"^\s*\d+\s+(\S+)", listing, re.M))

        self.assertFalse({name for name in sections(SCR) if name.startswith(".debug")})
        debug_copy = os.path.join(os.path.dirname(SCR), "zorvane.debug.scr")
        self.assertIn(".debug_info", sections(debug_copy))
        image = pefile.PE(SCR, fast_load=True)
        self.assertNotEqual(image.OPTIONAL_HEADER.CheckSum, 0)
        self.assertEqual(image.OPTIONAL_HEADER.CheckSum, image.generate_checksum())
        # The description survives the stripping.
        self.assertEqual(description_directory(open(SCR, "rb").read()), (DESCRIPTION + "\0").encode())

    def test_its_manifest_runs_it_as_the_user_sharp_on_every_monitor_in_todays_look(self):
        manifest = ElementTree.fromstring(resource(24, 1))
        v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
        level = manifest.find(".//%srequestedExecutionLevel" % v3)
        self.assertEqual(level.get("level"), "asInvoker")
        awareness = manifest.find(
            ".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
        self.assertEqual(awareness.text, "PerMonitorV2")
        controls = [identity.attrib for identity in manifest.iter(v1 + "assemblyIdentity")
                    if identity.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual([(c["version"], c["publicKeyToken"]) for c in controls],
                         [("6.0.0.0", "6595b64144ccf1df")])

    def test_the_download_holds_the_scr_a_read_me_the_licence_and_the_changelog(self):
        with zipfile.ZipFile(ZIP) as download:
            self.assertEqual(sorted(download.namelist()),
                             ["CHANGELOG.txt", "LICENSE.txt", "README.txt", "zorvane.scr"])
            self.assertEqual(download.read("zorvane.scr"), open(SCR, "rb").read())
            for name in ("CHANGELOG.txt", "LICENSE.txt", "README.txt"):
                text = download.read(name)
                self.assertGreater(text.count(b"\r\n"), 3, name)
                self.assertNotRegex(text, rb"(?<!\r)\n", name + ": a line ending in LF alone")
            read_me = download.read("README.txt").decode()
            for button in ("Install", "Preview", "Settings", "Test"):
                self.assertIn("- %s" % button, read_me)


if __name__ == "__main__":
    unittest.main()
