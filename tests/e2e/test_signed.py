"""The signed setup that sign.build makes, installed and uninstalled: it writes the signed programs
byte for byte, they still verify as signed by the build's certificate, and the install and the
uninstall run as those of the unsigned build."""

import os
import sys
import unittest

import bench
from bench import BenchTest, Case
from test_setup import COMPLETED
from test_uninstaller import CONFIRM, FAREWELL, LNK

sys.path.insert(0, os.path.join(bench.SOURCE, "tests", "sign"))
import signing  # noqa: E402

ICON = os.path.join(bench.SOURCE, "setup", "payload", "varno-tavik.ico")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SignedSetupTest(BenchTest):
    def setUp(self):
        bench.drop_uninstall_entry()
        self.cert = signing.Certificate.existing(signing.CERTIFICATE)
        self.images = signing.signed_images()

    def test_install_and_uninstall(self):
        case = Case("signed-life")
        case.put_chrome()
        r = case.run(self.images["setup.exe"], answers=["ok"])
        self.assertEqual(r.exit_code, 0, r)
        self.assertFalse(r.timed_out)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], COMPLETED, "information")

        self.assertEqual(sorted(os.listdir(case.install_dir)),
                         sorted([signing.LAUNCHER, signing.UNINSTALLER, "varno-tavik.ico"]))
        self.assertEqual(read(os.path.join(case.install_dir, "varno-tavik.ico")), read(ICON))
        for name in (signing.LAUNCHER, signing.UNINSTALLER):
            with self.subTest(name):
                installed = os.path.join(case.install_dir, name)
                self.assertEqual(read(installed), read(self.images[name]))
                ok, said = signing.verify(installed, self.cert)
                self.assertTrue(ok, said)

        # The children of a normal install: the two shortcuts through PowerShell, then the launcher,
        # once the box is closed, and Chrome on the panel from it.
        self.assertEqual(len(r.started("powershell.exe")), 2, r)
        start_menu = os.path.join(case.roaming, "Microsoft", "Windows", "Start Menu", "Programs")
        for link in (os.path.join(case.profile, "Desktop", LNK), os.path.join(start_menu, LNK)):
            self.assertTrue(os.path.isfile(link), link)
        launched = r.started(signing.LAUNCHER)
        self.assertEqual(len(launched), 1, r)
        self.assertGreaterEqual(launched[0]["t"], r.boxes[0]["answeredT"])
        chrome = case.records("chrome")
        self.assertEqual(len(chrome), 1)
        self.assertTrue(chrome[0]["argv"][1].startswith("--app=https://"), chrome[0]["argv"])
        self.assertTrue(bench.uninstall_entry(case)["exists"])

        u = case.run(os.path.join(case.install_dir, signing.UNINSTALLER), answers=["yes", "ok"])
        self.assertEqual(u.exit_code, 0, u)
        self.assertFalse(u.timed_out)
        self.assertEqual([(b["text"], b["icon"]) for b in u.boxes], [(CONFIRM, "question"), (FAREWELL, "information")])
        self.assertEqual(len(u.started("powershell.exe")), 1, u)
        for path in (case.install_dir, os.path.join(case.local, "Varno Tavik Razazo"),
                     os.path.join(case.profile, "Desktop", LNK), os.path.join(start_menu, LNK)):
            self.assertFalse(os.path.exists(path), path)
        self.assertFalse(bench.uninstall_entry(case)["exists"])


if __name__ == "__main__":
    unittest.main()
