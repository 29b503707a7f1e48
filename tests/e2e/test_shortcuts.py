"""The desktop and Start-menu shortcuts, made through PowerShell."""

import os
import unittest

import oracle
import programs
from hostile_names import pick
from oracle import COMPLETED, LNK, SHORTCUT_WARNING
from testcase import Case, WineTest, console
from wine_session import winpath


class ShortcutTest(WineTest):
    def assertParsed(self, run, link, case):
        """What PowerShell's literal rules make of the script: the values unchanged."""
        self.assertEqual(run["kind"], "shortcut")
        self.assertEqual(run["shortcutPath"], winpath(link))
        self.assertEqual(run["targetPath"], case.windows.launcher)
        self.assertEqual(run["workingDirectory"], case.windows.install_dir)
        self.assertEqual(run["iconLocation"], case.windows.icon + ",0")
        self.assertEqual(run["description"], oracle.PRODUCT)

    def assertShortcut(self, case, link):
        self.assertTrue(os.path.isfile(link), link)
        back = programs.read_shortcut(case, link)
        # Wine hands the target back through the ANSI code page from GetPath; the item list
        # the link also holds keeps it exact.
        self.assertEqual(back["idListPath"], case.windows.launcher)
        self.assertEqual(back["workingDirectory"], case.windows.install_dir)
        self.assertEqual(back["iconLocation"], case.windows.icon)
        self.assertEqual(back["iconIndex"], 0)
        self.assertEqual(back["description"], oracle.PRODUCT)
        self.assertEqual(back["arguments"], "")

    def install(self, case, answers=("ok",), **kw):
        case.put_chrome()
        return case.run(programs.SETUP_EXE, answers=list(answers), **kw)

    def assertBothMade(self, case, r):
        runs = case.records("powershell")
        self.assertEqual(len(runs), 2, runs)
        for run, link in zip(runs, case.links):
            # Argument 0 is the name as the setup wrote it, not the path the search found.
            self.assertEqual(run["argv"], [oracle.POWERSHELL] + oracle.SHORTCUT_ARGS
                             + [oracle.shortcut_script(winpath(link), case.windows)])
            self.assertTrue(run["commandLine"].startswith("powershell.exe -NoProfile "), run["commandLine"])
            self.assertParsed(run, link, case)
            self.assertNullStdio(run)
            # No creation flag: never the windowless console that CREATE_NO_WINDOW makes.
            self.assertIn(console(run), ("window", "none"), run["console"])
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        self.assertShortcut(case, case.desktop_lnk)
        self.assertShortcut(case, case.start_menu_lnk)

    def test_normal_install_makes_both(self):
        case = Case("shortcuts-normal")
        r = self.install(case)
        self.assertBothMade(case, r)
        self.assertEqual(os.listdir(case.desktop), [LNK])
        self.assertEqual(os.listdir(case.start_menu), [LNK])

    def test_user_folders_with_quotes_and_accents(self):
        for label, name in pick("apostrophe", "right-quote", "all-quotes", "accented", "beyond-bmp",
                                "script-characters"):
            with self.subTest(label):
                case = Case("shortcuts-" + label, local=name + "-local", roaming=name + "-roaming", profile=name)
                r = self.install(case)
                self.assertBothMade(case, r)
                script = case.records("powershell")[0]["argv"][6]
                self.assertIn("CreateShortcut('%s')" % oracle.ps_esc(case.windows.desktop_lnk), script)

    def test_powershell_missing(self):
        case = Case("shortcuts-nopowershell")
        os.remove(os.path.join(case.bin, oracle.POWERSHELL))
        case.put_reg()
        case.only_bin_on_path()
        programs.drop_uninstall_entry()
        r = self.install(case, answers=("ok", "ok"))
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([(b["text"], b["icon"]) for b in r.boxes],
                         [(SHORTCUT_WARNING, "warning"), (COMPLETED, "information")])
        self.assertTrue(programs.uninstall_entry(case)["exists"], "the registration stage still ran")
        self.assertEqual(len(r.started(oracle.LAUNCHER)), 1)
        self.assertGreater(r.started(oracle.LAUNCHER)[0]["t"], r.boxes[1]["answeredT"])

    def test_desktop_missing(self):
        case = Case("shortcuts-nodesktop")
        os.rmdir(case.desktop)
        r = self.install(case, answers=("ok", "ok"))
        self.assertEqual([(b["text"], b["icon"]) for b in r.boxes],
                         [(SHORTCUT_WARNING, "warning"), (COMPLETED, "information")])
        self.assertFalse(os.path.exists(case.desktop), "the desktop is never created")
        self.assertShortcut(case, case.start_menu_lnk)
        # The second PowerShell run started only after the warning was closed.
        runs = case.records("powershell")
        self.assertEqual(len(runs), 2)
        second = [p for p in r.started(oracle.POWERSHELL)][1]
        self.assertGreater(second["t"], r.boxes[0]["answeredT"])

    def test_start_menu_failure_is_silent(self):
        # A file where the Start-menu folder should be: no folder, no shortcut, no message.
        case = Case("shortcuts-nostartmenu")
        with open(case.start_menu_folders[0], "w") as f:
            f.write("in the way")
        r = self.install(case)
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        self.assertTrue(os.path.isfile(case.desktop_lnk))
        self.assertEqual(len(case.records("powershell")), 2, "the Start-menu shortcut was still tried")

    def test_failing_powershell(self):
        # PowerShell that runs but ends with a non-zero code, both times, is a failure like a missing
        # one: 1 is what it gives for a failed -Command, and any other code counts the same.
        for code in ("1", "5"):
            with self.subTest(exit_code=code):
                programs.drop_uninstall_entry()
                case = Case("shortcuts-exit-" + code)
                r = self.install(case, answers=("ok", "ok"), env={"VARNO_POWERSHELL_EXIT": code})
                self.assertEqual([b["text"] for b in r.boxes], [SHORTCUT_WARNING, COMPLETED])
                self.assertTrue(programs.uninstall_entry(case)["exists"], "the registration stage still ran")

    def test_second_run_saves_over(self):
        case = Case("shortcuts-second")
        self.install(case)
        r = self.install(case)
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        self.assertEqual(os.listdir(case.desktop), [LNK])
        self.assertEqual(os.listdir(case.start_menu), [LNK])
        self.assertShortcut(case, case.desktop_lnk)


if __name__ == "__main__":
    unittest.main()
