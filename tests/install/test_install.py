"""What `cmake --install` and the Debian package put where, and that they pass
the linters packagers run (mandoc on the manual pages, lintian on the .deb)."""
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ["BUILD_DIR"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

INSTALLED = sorted([
    "bin/zorvane",
    "bin/zorvane-idle",
    "bin/zorvane-render",
    "lib/systemd/user/zorvane-idle.service",
    "lib/zorvane/libzorvane-surface.so",
    "share/applications/zorvane.desktop",
    "share/doc/zorvane/changelog.gz",
    "share/doc/zorvane/copyright",
    "share/man/man1/zorvane-idle.1.gz",
    "share/man/man1/zorvane-render.1.gz",
    "share/man/man6/zorvane.6.gz",
    "share/xscreensaver/config/zorvane.xml",
    "share/zorvane/zorvane-idle.desktop",
])


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zorvane-install-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_installs_exactly_the_programs_pages_and_desktop_files(self):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.dir], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertEqual(files_under(self.dir), INSTALLED)
        version = subprocess.run([os.path.join(self.dir, "bin", "zorvane"), "--version"],
                                 capture_output=True, text=True, env={})
        self.assertEqual((version.returncode, version.stdout), (0, "zorvane 1.0\n"))
        # The launcher starts the saver installed beside it.
        idle = subprocess.run([os.path.join(self.dir, "bin", "zorvane-idle"), "--help"],
                              capture_output=True, text=True, env={})
        self.assertEqual(idle.returncode, 0, idle.stderr)

    def test_the_manual_pages_pass_the_linter(self):
        for page in ("zorvane.6", "zorvane-render.1", "zorvane-idle.1"):
            with self.subTest(page=page):
                lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning",
                                       os.path.join(SOURCE, "doc", page)],
                                      capture_output=True, text=True)
                self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, ""))

    def test_the_debian_package_holds_the_same_files_and_lintian_finds_no_error(self):
        subprocess.run(["cpack", "-G", "DEB", "-B", self.dir], cwd=BUILD, check=True,
                       stdout=subprocess.DEVNULL)
        debs = [f for f in os.listdir(self.dir) if f.endswith(".deb")]
        self.assertEqual(debs, ["zorvane_1.0_amd64.deb"])
        deb = os.path.join(self.dir, debs[0])
        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                 text=True).stdout.splitlines()
        files = sorted(line.split()[-1][len("./usr/"):] for line in listing
                       if not line.startswith("d"))
        self.assertEqual(files, INSTALLED)
        fields = subprocess.run(["dpkg-deb", "-f", deb, "Section", "Depends"], check=True,
                                capture_output=True, text=True).stdout
        self.assertIn("Section: x11", fields)
        self.assertIn("libsdl2-2.0-0", fields)
        self.assertIn("libsdl2-ttf-2.0-0", fields)  # loaded, not linked: named by hand
        self.assertIn("libsystemd0", fields)  # the launcher's, found by its libraries
        lint = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True,
                              text=True)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)


if __name__ == "__main__":
    unittest.main()
