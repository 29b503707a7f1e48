"""The uninstaller, and the whole life of an installation."""

import os
import shutil
import unittest

import oracle
import programs
from oracle import CONFIRM, FAREWELL
from testcase import Case, WineTest, console, tree


def users_own(case):
    """The user's own files where the product's lie: on the desktop, in the Start menu, beside the install
    folder and beside the data folder."""
    return (os.path.join(case.desktop, "mine.txt"), os.path.join(case.start_menu, "Other.lnk"),
            os.path.join(case.programs_dir, "Other App", "app.exe"), os.path.join(case.local, "Other Data", "keep.txt"))


class UninstallerTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()

    def installed(self, name, **folders):
        """A case with the product installed and launched once, and the user's own things beside it."""
        case = Case(name, **folders)
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["ok"])
        self.assertEqual(len(r.boxes), 1, r)
        self.assertTrue(os.path.isdir(case.chrome_profile), "the launcher ran")
        for path in users_own(case):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("the user's")
        self.assertTrue(programs.uninstall_entry(case)["exists"])
        return case

    def uninstall(self, case, answers=("yes", "ok"), program=None, **kw):
        return case.run(program or case.uninstaller, answers=list(answers), **kw)

    def assertAllRemoved(self, case):
        self.assertFalse(os.path.exists(case.install_dir), os.listdir(case.install_dir)
                         if os.path.exists(case.install_dir) else "")
        self.assertFalse(os.path.exists(case.data_dir))
        self.assertFalse(os.path.exists(case.desktop_lnk))
        self.assertFalse(os.path.exists(case.start_menu_lnk))
        self.assertFalse(programs.uninstall_entry(case)["exists"])
        # What stays: the folders the setup may have made, and the user's own things.
        self.assertTrue(os.path.isdir(case.programs_dir))
        self.assertTrue(os.path.isdir(case.start_menu))
        for path in users_own(case):
            self.assertTrue(os.path.isfile(path), path)

    def assertRemovalRun(self, case, r):
        """PowerShell started once, after the farewell was closed, in LOCALAPPDATA, with the exact script."""
        runs = case.records("powershell")
        removal = [x for x in runs if x["argv"][1:5] == oracle.REMOVAL_ARGS[:4]]
        self.assertEqual(len(removal), 1, runs)
        self.assertEqual(removal[0]["argv"], [oracle.POWERSHELL] + oracle.REMOVAL_ARGS
                         + [oracle.removal_script(case.windows)])
        # A console without a window: nothing shows, and nothing can be closed to cut the removal short.
        self.assertEqual(console(removal[0]), "windowless", removal[0]["console"])
        self.assertEqual(removal[0]["cwd"].rstrip("\\"), case.windows.local)
        self.assertNullStdio(removal[0])
        started = r.started(oracle.POWERSHELL)
        self.assertEqual(len(started), 1)
        self.assertGreaterEqual(started[0]["t"], r.boxes[1]["answeredT"])

    def test_whole_life(self):
        case = self.installed("uninstall-life")
        r = self.uninstall(case)
        self.assertEqual(r.exit_code, 0)
        self.assertFalse(r.timed_out)
        self.assertEqual([(b["text"], b["icon"]) for b in r.boxes], [(CONFIRM, "question"), (FAREWELL, "information")])
        self.assertEqual([x["text"].replace("&", "") for x in r.boxes[0]["buttons"]], ["Yes", "No"])
        self.assertAllRemoved(case)
        self.assertRemovalRun(case, r)

    def test_farewell_held_open(self):
        case = self.installed("uninstall-held")
        r = self.uninstall(case, answers=("yes", "hold:4000:ok"))
        self.assertAllRemoved(case)
        self.assertRemovalRun(case, r)

    def test_reg_exe_command_line(self):
        case = self.installed("uninstall-reg-argv")
        case.put_double("slow", as_name="reg")
        r = self.uninstall(case, env={"VARNO_SLOW_EXIT": "0"})
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL])
        regs = case.records("slow")
        self.assertEqual([x["argv"] for x in regs], [oracle.REG_DELETE])
        # No argument holds a blank or a quote: the command line is the vector joined by blanks.
        self.assertEqual(regs[0]["commandLine"], " ".join(oracle.REG_DELETE))
        self.assertNullStdio(regs[0])
        self.assertRemovalRun(case, r)

    def test_answered_no_or_no_box(self):
        for label in ("no", "no-display"):
            with self.subTest(label):
                case = self.installed("uninstall-" + label)
                before = tree(case.root)
                if label == "no":
                    r = self.uninstall(case, answers=("no",))
                    self.assertEqual(r.exit_code, 0)
                    self.assertEqual([b["text"] for b in r.boxes], [CONFIRM])
                    self.assertEqual(len(r.processes), 1, "nothing started")
                else:
                    r = programs.spawn(case, case.uninstaller, {"DISPLAY": None})
                    self.assertEqual(r["exitCode"], 0)
                    self.assertEqual(programs.spawned_children(r), [], "nothing started: %r" % r)
                self.assertEqual(tree(case.root), before)
                self.assertTrue(programs.uninstall_entry(case)["exists"])

    def test_locations_with_quotes_and_script_characters(self):
        table = [
            ("apostrophe", "caixa d'agua"),
            ("typographic", "caixa d\u2019agua \u201bx\u2018"),
            ("script-characters", "a$b`c;d%e%&f"),
            ("placeholder", "x%sy"),
        ]
        for label, name in table:
            with self.subTest(label):
                programs.drop_uninstall_entry()
                case = self.installed("uninstall-" + label, local=name)
                r = self.uninstall(case)
                self.assertAllRemoved(case)
                self.assertRemovalRun(case, r)

    def test_nothing_left_to_remove(self):
        case = self.installed("uninstall-already")
        os.remove(case.desktop_lnk)
        os.remove(case.start_menu_lnk)
        programs.drop_uninstall_entry()
        r = self.uninstall(case)
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL])
        self.assertAllRemoved(case)

    def test_started_inside_the_install_folder(self):
        case = self.installed("uninstall-cwd")
        r = self.uninstall(case, cwd=case.install_dir)
        self.assertEqual(r.exit_code, 0)
        self.assertAllRemoved(case)

    def test_copy_outside_after_removal(self):
        case = self.installed("uninstall-copy")
        copy = os.path.join(case.root, "elsewhere", oracle.UNINSTALLER)
        os.makedirs(os.path.dirname(copy))
        shutil.copyfile(case.uninstaller, copy)
        self.uninstall(case)
        self.assertAllRemoved(case)
        r = self.uninstall(case, program=copy)
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL])
        self.assertTrue(os.path.isfile(copy))
        self.assertAllRemoved(case)

    def test_empty_variables_remove_nothing_relative(self):
        # With a variable empty its locations would be relative to the current folder:
        # things of those names there are left alone.
        case = self.installed("uninstall-empty")
        # The locations the programs would derive from the three variables empty.
        relative = oracle.Locations(case.cwd, case.cwd, case.cwd)
        for path in (os.path.join(relative.data_dir, "keep.txt"), os.path.join(relative.install_dir, "keep.txt"),
                     relative.desktop_lnk, relative.start_menu_lnk):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("not the product's")
        before = tree(case.cwd)
        r = self.uninstall(case, env={"LOCALAPPDATA": "", "USERPROFILE": "", "APPDATA": ""})
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL])
        self.assertEqual(tree(case.cwd), before)
        self.assertEqual(case.records("powershell")[2:], [], "no removal started")
        self.assertFalse(programs.uninstall_entry(case)["exists"], "the entry needs no variable and still goes")


if __name__ == "__main__":
    unittest.main()
