"""The desktop and Start-menu shortcuts, made through PowerShell."""

import os
import unittest

import bench
from bench import BenchTest, Case
from test_setup import COMPLETED

WARNING = "O aplicativo foi instalado, mas não foi possível criar o atalho da Área de Trabalho."
ARGS = ["-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command"]
LNK = "Varno Tavik Varere.lnk"


class ShortcutTest(BenchTest):
    def locations(self, case):
        install = bench.winpath(case.install_dir)
        return {
            "launcher": install + "\\Varno Tavik Razazo.exe",
            "icon": install + "\\varno-tavik.ico",
            "install": install,
            "desktop": os.path.join(case.profile, "Desktop", LNK),
            "startMenuDir": os.path.join(case.roaming, "Microsoft", "Windows", "Start Menu", "Programs"),
        }

    def expected_script(self, link, loc):
        return bench.fill(bench.SHORTCUT_SCRIPT, bench.ps_esc(bench.winpath(link)), bench.ps_esc(loc["launcher"]),
                          bench.ps_esc(loc["install"]), bench.ps_esc(loc["icon"]))

    def assertParsed(self, run, link, loc):
        """What PowerShell's literal rules make of the script: the values unchanged."""
        self.assertEqual(run["kind"], "shortcut")
        self.assertEqual(run["shortcutPath"], bench.winpath(link))
        self.assertEqual(run["targetPath"], loc["launcher"])
        self.assertEqual(run["workingDirectory"], loc["install"])
        self.assertEqual(run["iconLocation"], loc["icon"] + ",0")
        self.assertEqual(run["description"], "Varno Tavik Varere")

    def assertShortcut(self, case, link, loc):
        self.assertTrue(os.path.isfile(link), link)
        back = bench.read_shortcut(case, link)
        # Wine hands the target back through the ANSI code page from GetPath; the item list
        # the link also holds keeps it exact.
        self.assertEqual(back["idListPath"], loc["launcher"])
        self.assertEqual(back["workingDirectory"], loc["install"])
        self.assertEqual(back["iconLocation"], loc["icon"])
        self.assertEqual(back["iconIndex"], 0)
        self.assertEqual(back["description"], "Varno Tavik Varere")
        self.assertEqual(back["arguments"], "")

    def install(self, case, answers=("ok",)):
        case.put_chrome()
        return case.run(bench.SETUP_EXE, answers=list(answers))

    def assertBothMade(self, case, r):
        loc = self.locations(case)
        start_menu = os.path.join(loc["startMenuDir"], LNK)
        runs = case.records("powershell")
        self.assertEqual(len(runs), 2, runs)
        for run, link in zip(runs, (loc["desktop"], start_menu)):
            # Argument 0 is the name as the setup wrote it, not the path the search found.
            self.assertEqual(run["argv"], ["powershell.exe"] + ARGS + [self.expected_script(link, loc)])
            self.assertTrue(run["commandLine"].startswith("powershell.exe -NoProfile "), run["commandLine"])
            self.assertParsed(run, link, loc)
            self.assertNullStdio(run)
            # No creation flag: never the windowless console that CREATE_NO_WINDOW makes.
            self.assertIn(self.console(run), ("window", "none"), run["console"])
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        self.assertShortcut(case, loc["desktop"], loc)
        self.assertShortcut(case, start_menu, loc)
        return loc

    def test_normal_install_makes_both(self):
        case = Case("shortcuts-normal")
        r = self.install(case)
        loc = self.assertBothMade(case, r)
        self.assertEqual(os.listdir(os.path.join(case.profile, "Desktop")), [LNK])
        self.assertEqual(os.listdir(loc["startMenuDir"]), [LNK])

    def test_user_folders_with_quotes_and_accents(self):
        table = [
            ("apostrophe", "ana'b"),
            ("typographic", "ana\u2019b"),
            ("all-quotes", "q'\u2018\u2019\u201a\u201b"),
            ("accented", "jo\u00e3o"),
            ("beyond-bmp", "x\U0001F600y"),
            ("dollar-backtick-percent", "a$b`c%d%;e&f"),
        ]
        for label, name in table:
            with self.subTest(label):
                case = Case("shortcuts-" + label, local=name + "-local", roaming=name + "-roaming", profile=name)
                r = self.install(case)
                self.assertBothMade(case, r)
                script = case.records("powershell")[0]["argv"][6]
                self.assertIn("CreateShortcut('%s')" % bench.ps_esc(bench.winpath(self.locations(case)["desktop"])),
                              script)

    def test_powershell_missing(self):
        case = Case("shortcuts-nopowershell")
        os.remove(os.path.join(case.bin, "powershell.exe"))
        case.put_reg()
        case.only_bin_on_path()
        bench.drop_uninstall_entry()
        r = self.install(case, answers=("ok", "ok"))
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([(b["text"], b["icon"]) for b in r.boxes],
                         [(WARNING, "warning"), (COMPLETED, "information")])
        self.assertTrue(bench.uninstall_entry(case)["exists"], "the registration stage still ran")
        self.assertEqual(len(r.started("Varno Tavik Razazo.exe")), 1)
        self.assertGreater(r.started("Varno Tavik Razazo.exe")[0]["t"], r.boxes[1]["answeredT"])

    def test_desktop_missing(self):
        case = Case("shortcuts-nodesktop")
        os.rmdir(os.path.join(case.profile, "Desktop"))
        r = self.install(case, answers=("ok", "ok"))
        self.assertEqual([(b["text"], b["icon"]) for b in r.boxes],
                         [(WARNING, "warning"), (COMPLETED, "information")])
        self.assertFalse(os.path.exists(os.path.join(case.profile, "Desktop")), "the desktop is never created")
        loc = self.locations(case)
        self.assertShortcut(case, os.path.join(loc["startMenuDir"], LNK), loc)
        # The second PowerShell run started only after the warning was closed.
        runs = case.records("powershell")
        self.assertEqual(len(runs), 2)
        second = [p for p in r.started("powershell.exe")][1]
        self.assertGreater(second["t"], r.boxes[0]["answeredT"])

    def test_start_menu_failure_is_silent(self):
        # A file where the Start-menu folder should be: no folder, no shortcut, no message.
        case = Case("shortcuts-nostartmenu")
        with open(os.path.join(case.roaming, "Microsoft"), "w") as f:
            f.write("in the way")
        r = self.install(case)
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        self.assertTrue(os.path.isfile(os.path.join(case.profile, "Desktop", LNK)))
        self.assertEqual(len(case.records("powershell")), 2, "the Start-menu shortcut was still tried")

    def test_failing_powershell(self):
        # PowerShell that runs but ends with a non-zero code is a failure like a missing one.
        case = Case("shortcuts-exitcode")
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["ok", "ok"], env={"VARNO_POWERSHELL_EXIT": "1"})
        self.assertEqual([b["text"] for b in r.boxes], [WARNING, COMPLETED])

    def test_second_run_saves_over(self):
        case = Case("shortcuts-second")
        self.install(case)
        r = self.install(case)
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED])
        loc = self.locations(case)
        self.assertEqual(os.listdir(os.path.join(case.profile, "Desktop")), [LNK])
        self.assertEqual(os.listdir(loc["startMenuDir"]), [LNK])
        self.assertShortcut(case, loc["desktop"], loc)


if __name__ == "__main__":
    unittest.main()
