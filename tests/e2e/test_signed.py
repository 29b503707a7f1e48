"""The signed setup that sign.build makes, installed and uninstalled: it writes the signed programs
byte for byte, they still verify as signed by the build's certificate, and the install and the
uninstall run as those of the unsigned build."""

import os
import sys
import unittest

import oracle
import programs
from oracle import COMPLETED, CONFIRM, FAREWELL
from testcase import Case, WineTest, read
from wine_session import SOURCE

sys.path.insert(0, os.path.join(SOURCE, "tests", "sign"))
import signing  # noqa: E402


class SignedSetupTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()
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
                         sorted([signing.LAUNCHER, signing.UNINSTALLER, oracle.ICON]))
        self.assertEqual(read(case.icon), read(programs.ICON_FILE))
        for name in (signing.LAUNCHER, signing.UNINSTALLER):
            with self.subTest(name):
                installed = os.path.join(case.install_dir, name)
                self.assertEqual(read(installed), read(self.images[name]))
                ok, said = signing.verify(installed, self.cert)
                self.assertTrue(ok, said)

        # The children of a normal install: the two shortcuts through PowerShell, then the launcher,
        # once the box is closed, and Chrome on the panel from it.
        self.assertEqual(len(r.started(oracle.POWERSHELL)), 2, r)
        for link in case.links:
            self.assertTrue(os.path.isfile(link), link)
        launched = r.started(signing.LAUNCHER)
        self.assertEqual(len(launched), 1, r)
        self.assertGreaterEqual(launched[0]["t"], r.boxes[0]["answeredT"])
        chrome = case.records("chrome")
        self.assertEqual(len(chrome), 1)
        self.assertTrue(chrome[0]["argv"][1].startswith(oracle.PANEL_OPENING), chrome[0]["argv"])
        self.assertTrue(programs.uninstall_entry(case)["exists"])

        u = case.run(os.path.join(case.install_dir, signing.UNINSTALLER), answers=["yes", "ok"])
        self.assertEqual(u.exit_code, 0, u)
        self.assertFalse(u.timed_out)
        self.assertEqual([(b["text"], b["icon"]) for b in u.boxes], [(CONFIRM, "question"), (FAREWELL, "information")])
        self.assertEqual(len(u.started(oracle.POWERSHELL)), 1, u)
        for path in [case.install_dir, case.data_dir] + case.links:
            self.assertFalse(os.path.exists(path), path)
        self.assertFalse(programs.uninstall_entry(case)["exists"])


if __name__ == "__main__":
    unittest.main()
