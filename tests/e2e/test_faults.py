"""Faults of a real machine: a drive that fills up part way, a folder that
cannot be written, children that hang for a while or fail. The setup tells
the failures its users must act on, runs no later stage after a told failure, waits for
slow children and goes on past failed ones."""

import ntpath
import os
import shutil
import subprocess
import unittest

import oracle
import programs
from oracle import describe
from testcase import Case, WineTest, read
from wine_session import PREFIX

DOSDEVICES = os.path.join(PREFIX, "dosdevices")


def run_root(args):
    """Whether the command ran and succeeded; a machine without the command cannot, like one that refuses it."""
    try:
        return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=60).returncode == 0
    except FileNotFoundError:
        return False


class FaultTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()

    def mount_small_drive(self, case, size):
        """A tmpfs of `size` mounted in the case and given the Wine drive letter Q:."""
        point = case.file("small")
        os.makedirs(point, exist_ok=True)
        if not run_root(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", point]):
            self.skipTest("this machine allows no mount (tmpfs)")
        self.addCleanup(run_root, ["umount", "-l", point])
        link = os.path.join(DOSDEVICES, "q:")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(point, link)
        self.addCleanup(os.remove, link)
        return point

    def test_drive_fills_up_part_way(self):
        case = Case("fault-diskfull")
        case.put_chrome()
        point = self.mount_small_drive(case, "24k")
        os.makedirs(os.path.join(point, "local"))
        r = case.run(programs.SETUP_EXE, answers=["ok"], env={"LOCALAPPDATA": "Q:\\local"})
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        text = r.boxes[0]["text"]
        self.assertEqual(r.boxes[0]["icon"], "error")
        install_win = oracle.Locations("Q:\\local", join=ntpath.join).install_dir
        prefix = oracle.opening(oracle.WRITE_FAILED) + install_win + "\\"
        self.assertTrue(text.startswith(prefix), text)
        name = text[len(prefix):].split(":")[0]
        self.assertIn(name, oracle.CARRIED)
        self.assertEqual(text, oracle.WRITE_FAILED % (install_win + "\\" + name, describe(112)))
        # No later stage: no shortcut, no entry, no launcher.
        self.assertEqual(case.records("powershell"), [])
        self.assertFalse(programs.uninstall_entry(case)["exists"])
        self.assertEqual(r.started(oracle.LAUNCHER), [])

        # The same drive with room to spare: a second run repairs the installation.
        self.assertTrue(run_root(["mount", "-o", "remount,size=4m", point]))
        again = case.run(programs.SETUP_EXE, answers=["ok"], env={"LOCALAPPDATA": "Q:\\local"})
        self.assertEqual([b["text"] for b in again.boxes], [oracle.COMPLETED])
        install = oracle.Locations(os.path.join(point, "local")).install_dir
        for name, built in programs.CARRIED.items():
            self.assertEqual(read(os.path.join(install, name)), read(built), name)

    def test_folder_that_cannot_be_written(self):
        case = Case("fault-readonly")
        # Root ignores permission bits, so the folder is made immutable.
        if not run_root(["chattr", "+i", case.local]):
            self.skipTest("this file system has no immutable folders (chattr)")
        self.addCleanup(run_root, ["chattr", "-i", case.local])
        r = case.run(programs.SETUP_EXE, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertEqual(r.boxes[0]["icon"], "error")
        self.assertEqual(r.boxes[0]["text"], oracle.MKDIR_FAILED % (case.windows.programs_dir, describe(5)))
        self.assertEqual(os.listdir(case.local), [])
        self.assertEqual(case.records("powershell"), [])

    def test_slow_and_failing_children(self):
        # PowerShell that takes 2 s a run, and a reg.exe that hangs 1 s and then fails: the
        # setup waits for each and goes on as if they had only failed.
        case = Case("fault-slow")
        case.put_chrome()
        shutil.copyfile(programs.double("slow"), os.path.join(case.bin, oracle.REG))
        case.only_bin_on_path()
        r = case.run(programs.SETUP_EXE, answers=["ok"], timeout_ms=60000,
                     env={"VARNO_POWERSHELL_SLEEP": "2000", "VARNO_SLOW_MS": "1000", "VARNO_SLOW_EXIT": "1"})
        self.assertEqual(r.exit_code, 0)
        self.assertFalse(r.timed_out)
        self.assertEqual([b["text"] for b in r.boxes], [oracle.COMPLETED])
        regs = case.records("slow")
        self.assertEqual(len(regs), 7, "every value still tried")
        names = [rec["argv"][4] for rec in regs]
        self.assertEqual(names, list(oracle.uninstall_values(case.windows.install_dir)), "in the oracle's order")
        # One child at a time: each started after the one before it had ended.
        children = [e for e in r.events if e["kind"] in ("process", "exit") and not e.get("main")]
        running = 0
        for e in children:
            image = next((p.get("image") or "" for p in r.processes if p["pid"] == e["pid"]), "")
            if image.lower().endswith((oracle.REG, oracle.POWERSHELL)):
                running += 1 if e["kind"] == "process" else -1
                self.assertLessEqual(running, 1, "two children at once")
        self.assertGreater(r.boxes[0]["shownT"], 2 * 2000 + 7 * 1000, "the setup waited for each child")
        self.assertEqual(len(r.started(oracle.LAUNCHER)), 1)

    def test_powershell_that_fails_both_times(self):
        case = Case("fault-powershell-fails")
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["ok", "ok"], env={"VARNO_POWERSHELL_EXIT": "5"})
        self.assertEqual([b["text"] for b in r.boxes], [oracle.SHORTCUT_WARNING, oracle.COMPLETED])
        self.assertTrue(programs.uninstall_entry(case)["exists"])


if __name__ == "__main__":
    unittest.main()
