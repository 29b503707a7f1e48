"""The Windows check (out/check/check.exe) under Wine: it passes on the build, it fails each setup
built with one fault planted with that fault's own FAIL line (and every check of a setup that does
nothing), and it refuses to run over an installed product."""

import getpass
import glob
import json
import os
import re
import shutil
import unittest

import oracle
import programs
from testcase import CASES, Case, WineTest
from wine_session import PREFIX, SOURCE, WIN_BIN, reg, wine, winpath

CHECK_EXE = os.path.join(SOURCE, "out", "check", "check.exe")
PLANTED = os.path.join(WIN_BIN, "planted")
# Where the check makes its sandboxes: %TEMP% of the prefix's user.
TEMP = os.path.join(PREFIX, "drive_c", "users", getpass.getuser(), "Temp")
SUMMARY = re.compile(r"^(\d+) passed, (\d+) failed$")


class Answer:
    def __init__(self, status, out, err, report):
        self.status, self.out, self.err, self.report = status, out, err, report
        self.lines = out.splitlines()
        self.failed = [line[5:].split(":")[0] for line in self.lines if line.startswith("FAIL ")]
        self.passed = [line[5:] for line in self.lines if line.startswith("PASS ")]

    def __repr__(self):
        return "status %d\n%s\n%s" % (self.status, self.out[-6000:], self.err[-2000:])


class CheckTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()
        self.tools = Case("check-tools")  # for testtool's reads

    def check(self, name, *args, setup=None, payload=None):
        """Runs the check with the PowerShell double, its report in a fresh folder of the case."""
        root = os.path.join(CASES, name)
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        report = os.path.join(root, "report")
        cmd = [CHECK_EXE, "--powershell", winpath(programs.double("powershell")), "--report", winpath(report)]
        if setup:
            cmd += ["--setup", winpath(setup)]
        if payload:
            cmd += ["--payload", winpath(payload)]
        # Files, never pipes, which Wine's background services would keep open.
        with open(os.path.join(root, "out.txt"), "w+b") as out, open(os.path.join(root, "err.txt"), "w+b") as err:
            p = wine([winpath(CHECK_EXE)] + cmd[1:] + list(args), timeout=300, stdout=out, stderr=err)
            out.seek(0)
            err.seek(0)
            # The C runtime writes its text mode's CR LF; the report's answer.txt has LF alone.
            text = out.read().decode("utf-8").replace("\r\n", "\n")
            return Answer(p.returncode, text, err.read().decode("utf-8", "replace"), report)

    def foreign_entry(self):
        """An uninstall entry of a real installation elsewhere: the check's to leave alone."""
        values = {"DisplayName": ("REG_SZ", "someone's own install"), "UninstallString": ("REG_SZ", r"C:\x\u.exe")}
        for name, (kind, data) in values.items():
            reg(["add", oracle.UNINSTALL_KEY, "/v", name, "/t", kind, "/d", data, "/f"])
        return values

    def leave_a_stopped_run(self, whole_entry):
        """What a check stopped half-way leaves: its sandbox, and the entry its setup was writing,
        whole (its UninstallString in the sandbox) or up to its first three values."""
        stale = os.path.join(TEMP, "varno-check-1-1")
        os.makedirs(os.path.join(stale, "life"), exist_ok=True)
        with open(os.path.join(stale, ".varno-check"), "w") as f:
            f.write("check sandbox\n")
        values = {"DisplayName": oracle.PRODUCT}
        if whole_entry:
            values["UninstallString"] = '"C:\\users\\%s\\Temp\\varno-check-1-1\\life\\Uninstall.exe"' % getpass.getuser()
        for name, data in values.items():
            reg(["add", oracle.UNINSTALL_KEY, "/v", name, "/t", "REG_SZ", "/d", data, "/f"])

    def assertNothingLeft(self):
        self.assertEqual([d for d in os.listdir(TEMP) if d.startswith("varno-check-")], [])
        self.assertFalse(programs.uninstall_entry(self.tools)["exists"])

    def test_passes_on_the_build(self):
        self.leave_a_stopped_run(whole_entry=False)
        a = self.check("check-build", "--compat", "WIN7RTM")
        self.assertEqual(a.status, 0, a)
        self.assertEqual(a.failed, [], a)
        summary = SUMMARY.match(a.lines[-1])
        self.assertIsNotNone(summary, a)
        self.assertEqual(int(summary.group(1)), len(a.passed))
        self.assertGreaterEqual(len(a.passed), 30)
        self.assertEqual(int(summary.group(2)), 0)
        for stage in ("life", "no-user-folder", "no-chrome", "file-at-install-dir", "long", "edge", "compat-WIN7RTM"):
            self.assertIn(stage + ".", "\n".join(a.passed), "no check of the stage %s" % stage)
        self.assertTrue(any(line.startswith("-- ") for line in a.lines), "no progress lines")
        # Nothing left behind: no sandbox (the stale one included), no entry.
        self.assertNothingLeft()
        # The report: the answer, the system's version, each run as the driver records it with a
        # picture of every box, and the doubles' records.
        with open(os.path.join(a.report, "answer.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), a.out)
        with open(os.path.join(a.report, "windows.txt"), encoding="utf-8") as f:
            facts = f.read()
        self.assertRegex(facts, r"(?m)^version: \d+\.\d+, build \d+$")
        self.assertRegex(facts, r"(?m)^compat WIN7RTM: (applied|not applied): GetVersionExW gives ")
        # The layer reached every program the life started, and their children.
        records = glob.glob(os.path.join(a.report, "compat-WIN7RTM", "records", "*.json"))
        self.assertGreaterEqual(len(records), 5)
        for path in records:
            with open(path, encoding="utf-8") as f:
                self.assertEqual(json.load(f)["env"].get("__COMPAT_LAYER"), "WIN7RTM", path)
        boxes = []
        for result in glob.glob(os.path.join(a.report, "*", "*.json")):
            with open(result, encoding="utf-8") as f:
                boxes += [e for e in json.load(f)["events"] if e["kind"] == "box"]
        self.assertGreaterEqual(len(boxes), 10)
        for box in boxes:
            self.assertTrue(box["shot"] and box["shot"].endswith(".png"), box)
        self.assertEqual(len(glob.glob(os.path.join(a.report, "*", "*", "*.png"))), len(boxes))
        self.assertTrue(glob.glob(os.path.join(a.report, "life", "records", "chrome-*.json")))

    def test_fails_each_planted_fault(self):
        table = [
            # the fault planted in the setup or a program it carries, the stage it shows in, the one
            # check it must fail
            ("value-type", "install", "life.entry.NoModify"),
            ("box-crlf", "install", "life.setup.box.text"),
            ("no-profile", "install", "life.profile.made"),
            ("keeps-data-dir", "life", "life.uninstall.data-dir-gone"),
        ]
        for fault, stage, check in table:
            with self.subTest(fault):
                programs.drop_uninstall_entry()
                planted = os.path.join(PLANTED, fault)
                # One of them over a real installation's entry: --replace sets it aside and puts it back.
                replace = fault == "value-type"
                foreign = self.foreign_entry() if replace else None
                if fault == "no-profile":
                    self.leave_a_stopped_run(whole_entry=True)
                a = self.check("check-" + fault, "--only", stage, *(["--replace"] if replace else []),
                               setup=os.path.join(planted, "setup.exe"), payload=os.path.join(planted, "payload"))
                self.assertEqual(a.status, 1, a)
                self.assertEqual(a.failed, [check], a)
                self.assertEqual(a.lines[-1], "%d passed, 1 failed" % len(a.passed), a)
                if replace:
                    self.assertEqual(programs.uninstall_entry(self.tools)["values"], foreign)
                else:
                    self.assertNothingLeft()
        with self.subTest("a setup that does nothing"):
            # No box, no file, no link to read, no key to open: every check fails and says why.
            programs.drop_uninstall_entry()
            a = self.check("check-nothing", "--only", "install", setup=programs.double("slow"))
            self.assertEqual(a.status, 1, a)
            self.assertEqual(a.passed, [], a)
            self.assertEqual(a.lines[-1], "0 passed, %d failed" % len(a.failed), a)
            self.assertIn("life.link.desktop.target", a.failed)
            self.assertIn("got a link that cannot be read: ", a.out)
            self.assertIn('life.entry.NoModify: expected "REG_DWORD 1" got "no key"', a.out)

    def test_refuses_over_an_installed_product(self):
        foreign = self.foreign_entry()
        a = self.check("check-refuses")
        self.assertEqual(a.status, 2, a)
        self.assertIn("--replace", a.err)
        self.assertEqual(a.out, "")
        self.assertEqual(programs.uninstall_entry(self.tools)["values"], foreign)
        self.assertFalse(os.path.exists(a.report))
        self.assertEqual([d for d in os.listdir(TEMP) if d.startswith("varno-check-")], [])
        # Nor is an entry written only in part its own without a sandbox that a stopped check left.
        programs.drop_uninstall_entry()
        reg(["add", oracle.UNINSTALL_KEY, "/v", "DisplayName", "/t", "REG_SZ", "/d", oracle.PRODUCT, "/f"])
        self.assertEqual(self.check("check-refuses-part").status, 2)


if __name__ == "__main__":
    unittest.main()
