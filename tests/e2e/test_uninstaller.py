"""The uninstaller, and the whole life of an installation."""

import os
import shutil
import unittest

import oracle
import programs
from hostile_names import pick
from oracle import CONFIRM, FAREWELL
from testcase import CASES, Case, WineTest, console, tree
from wine_session import winpath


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

    def assertUntouched(self, case, before):
        self.assertEqual(tree(case.root), before)
        self.assertTrue(programs.uninstall_entry(case)["exists"])

    def test_answered_no(self):
        case = self.installed("uninstall-no")
        before = tree(case.root)
        r = self.uninstall(case, answers=("no",))
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM])
        self.assertEqual(len(r.processes), 1, "nothing started")
        self.assertUntouched(case, before)

    def test_no_box_without_a_display(self):
        case = self.installed("uninstall-no-display")
        before = tree(case.root)
        r = programs.spawn(case, case.uninstaller, {"DISPLAY": None})
        self.assertEqual(r["exitCode"], 0)
        self.assertEqual(programs.spawned_children(r), [], "nothing started: %r" % r)
        self.assertUntouched(case, before)

    def test_locations_with_quotes_and_script_characters(self):
        for label, name in pick("apostrophe", "all-quotes", "script-characters", "placeholder"):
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

    def test_powershell_found_beside_the_current_folder(self):
        # The removal's powershell.exe by the program search, with something of that name in the
        # current folder too: the PATH program runs only when the current folder is skipped or
        # holds that very file.
        def another(case, there):
            shutil.copyfile(programs.CHROME_DOUBLE, there)

        def copy(case, there):
            shutil.copyfile(os.path.join(case.bin, oracle.POWERSHELL), there)

        def hard_link(case, there):
            os.link(os.path.join(case.bin, oracle.POWERSHELL), there)

        def symbolic_link(case, there):
            # A Unix link, which Wine shows as the file it leads to, so the same file. A Windows
            # symbolic link is a file of its own, and the search opens a link itself: there the
            # search fails (the unit table's row). This Wine makes none (CreateSymbolicLinkW is a
            # stub before Wine 10.20).
            os.symlink(os.path.join(case.bin, oracle.POWERSHELL), there)

        rows = (
            ("another program", another, {}, False),
            ("another program, current folder skipped", another, {"NoDefaultCurrentDirectoryInExePath": "1"}, True),
            ("another program, skipped by an empty variable", another, {"NoDefaultCurrentDirectoryInExePath": ""},
             True),
            ("a copy of the PATH program", copy, {}, False),
            ("a hard link of the PATH program", hard_link, {}, True),
            ("a symbolic link to the PATH program", symbolic_link, {}, True),
        )
        for label, put, env, runs in rows:
            with self.subTest(label):
                case = Case("uninstall-search-" + label.replace(" ", "-").replace(",", ""))
                # reg.exe, searched for too, from the case's own folder: a double that ends at once.
                case.put_double("slow", as_name="reg")
                case.only_bin_on_path()
                put(case, os.path.join(case.cwd, oracle.POWERSHELL))
                r = self.uninstall(case, program=programs.UNINSTALLER_EXE, env=dict(env, VARNO_SLOW_EXIT="0"))
                self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL], r)
                self.assertEqual(len(case.records("slow")), 1, "reg.exe ran")
                self.assertEqual(case.records("chrome"), [], "the current folder's program never runs")
                removal = [x for x in case.records("powershell") if x["argv"][1:5] == oracle.REMOVAL_ARGS[:4]]
                self.assertEqual(len(removal), 1 if runs else 0, removal)
                if runs:
                    started = r.started(oracle.POWERSHELL)
                    self.assertEqual([p["image"].lower() for p in started],
                                     [winpath(os.path.join(case.bin, oracle.POWERSHELL)).lower()], "the PATH program")

    def test_removal_folder_at_the_length_limit(self):
        # LOCALAPPDATA is the removal's working folder up to the longest a current folder can be;
        # one unit more and the removal runs in its root instead.
        for label, units, cwd in (("at the limit", LONGEST_WORK_DIR, None), ("one over", LONGEST_WORK_DIR + 1, "Z:")):
            with self.subTest(label):
                name = "uninstall-workdir-%d" % units
                case = Case(name, local=local_of_units(name, units))
                self.assertEqual(len(case.windows.local), units)
                # The installed files beyond MAX_PATH, the uninstaller run from the build: the driver
                # starts no program by a path that long.
                for path in (case.launcher, os.path.join(case.data_dir, "profile.txt")):
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w") as f:
                        f.write("the product's")
                r = self.uninstall(case, program=programs.UNINSTALLER_EXE)
                self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL], r)
                runs = [x for x in case.records("powershell") if x["argv"][1:5] == oracle.REMOVAL_ARGS[:4]]
                self.assertEqual(len(runs), 1, runs)
                self.assertEqual(runs[0]["cwd"].rstrip("\\"), cwd or case.windows.local)
                self.assertFalse(os.path.exists(case.install_dir))
                self.assertFalse(os.path.exists(case.data_dir))
                self.assertTrue(os.path.isdir(case.local))


# The longest current folder a process can have, in UTF-16 units, without the NUL.
LONGEST_WORK_DIR = 258


def local_of_units(name, units):
    """A LOCALAPPDATA for the case `name` whose Windows form is `units` units long, in elements short
    enough for the file system."""
    start = len(winpath(os.path.join(CASES, name, "l")))
    elements, left = [], units - start + 1
    while left > 0:
        n = min(left, 100)
        if left - n == 1:  # a separator and no room left for a name after it
            n -= 1
        elements.append("l" * n)
        left -= n + 1
    return os.path.join(*elements)


if __name__ == "__main__":
    unittest.main()
