"""The uninstaller, and the whole life of an installation."""

import os
import shutil
import unittest

import bench
from bench import BenchTest, Case

CONFIRM = "Deseja remover o Varno Tavik Varere deste computador?"
FAREWELL = "Aplicativo removido. Obrigado por usar o Varno Tavik."
ARGS = ["-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command"]
LNK = "Varno Tavik Varere.lnk"


def tree(root):
    """Every file and folder under root, except what the bench itself writes there."""
    out = set()
    for dirpath, dirs, files in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        if rel.split(os.sep)[0] in ("records",):
            continue
        for name in dirs + files:
            path = os.path.normpath(os.path.join(rel, name))
            if not (path.startswith("result-") or path.startswith("tool-") or path.startswith("spawn-")
                    or path == "records"):
                out.add(path)
    return out


class UninstallerTest(BenchTest):
    def setUp(self):
        bench.drop_uninstall_entry()

    def installed(self, name, **folders):
        """A case with the product installed and launched once, and the user's own things beside it."""
        case = Case(name, **folders)
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["ok"])
        self.assertEqual(len(r.boxes), 1, r)
        self.start_menu = os.path.join(case.roaming, "Microsoft", "Windows", "Start Menu", "Programs")
        self.data_dir = os.path.join(case.local, "Varno Tavik Razazo")
        self.assertTrue(os.path.isdir(os.path.join(self.data_dir, "ChromeProfile")), "the launcher ran")
        for path in (os.path.join(case.profile, "Desktop", "mine.txt"), os.path.join(self.start_menu, "Other.lnk"),
                     os.path.join(case.local, "Programs", "Other App", "app.exe"),
                     os.path.join(case.local, "Other Data", "keep.txt")):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("the user's")
        self.assertTrue(bench.uninstall_entry(case)["exists"])
        return case

    def uninstall(self, case, answers=("yes", "ok"), program=None, **kw):
        return case.run(program or os.path.join(case.install_dir, "Uninstall.exe"), answers=list(answers), **kw)

    def assertAllRemoved(self, case):
        self.assertFalse(os.path.exists(case.install_dir), os.listdir(case.install_dir)
                         if os.path.exists(case.install_dir) else "")
        self.assertFalse(os.path.exists(self.data_dir))
        self.assertFalse(os.path.exists(os.path.join(case.profile, "Desktop", LNK)))
        self.assertFalse(os.path.exists(os.path.join(self.start_menu, LNK)))
        self.assertFalse(bench.uninstall_entry(case)["exists"])
        # What stays: the folders the setup may have made, and the user's own things.
        self.assertTrue(os.path.isdir(os.path.join(case.local, "Programs")))
        self.assertTrue(os.path.isdir(self.start_menu))
        for path in (os.path.join(case.profile, "Desktop", "mine.txt"), os.path.join(self.start_menu, "Other.lnk"),
                     os.path.join(case.local, "Programs", "Other App", "app.exe"),
                     os.path.join(case.local, "Other Data", "keep.txt")):
            self.assertTrue(os.path.isfile(path), path)

    def assertRemovalRun(self, case, r):
        """PowerShell started once, after the farewell was closed, in LOCALAPPDATA, with the exact script."""
        runs = case.records("powershell")
        removal = [x for x in runs if x["argv"][1:5] == ARGS[:4]]
        self.assertEqual(len(removal), 1, runs)
        script = bench.fill(bench.REMOVAL_SCRIPT, bench.ps_esc(bench.winpath(case.install_dir)),
                            bench.ps_esc(bench.winpath(self.data_dir)))
        self.assertEqual(removal[0]["argv"], ["powershell.exe"] + ARGS + [script])
        # A console without a window: nothing shows, and nothing can be closed to cut the removal short.
        self.assertEqual(self.console(removal[0]), "windowless", removal[0]["console"])
        self.assertEqual(removal[0]["cwd"].rstrip("\\"), bench.winpath(case.local))
        self.assertNullStdio(removal[0])
        started = r.started("powershell.exe")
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
        self.assertEqual([x["argv"] for x in regs], [["reg.exe", "delete", bench.UNINSTALL_KEY, "/f"]])
        self.assertEqual(regs[0]["commandLine"], "reg.exe delete %s /f" % bench.UNINSTALL_KEY)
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
                    r = bench.spawn(case, os.path.join(case.install_dir, "Uninstall.exe"), {"DISPLAY": None})
                    self.assertEqual(r["exitCode"], 0)
                    self.assertEqual(bench.started(r), [], "nothing started: %r" % r)
                self.assertEqual(tree(case.root), before)
                self.assertTrue(bench.uninstall_entry(case)["exists"])

    def test_locations_with_quotes_and_script_characters(self):
        table = [
            ("apostrophe", "caixa d'agua"),
            ("typographic", "caixa d\u2019agua \u201bx\u2018"),
            ("script-characters", "a$b`c;d%e%&f"),
            ("placeholder", "x%sy"),
        ]
        for label, name in table:
            with self.subTest(label):
                bench.drop_uninstall_entry()
                case = self.installed("uninstall-" + label, local=name)
                r = self.uninstall(case)
                self.assertAllRemoved(case)
                self.assertRemovalRun(case, r)

    def test_nothing_left_to_remove(self):
        case = self.installed("uninstall-already")
        os.remove(os.path.join(case.profile, "Desktop", LNK))
        os.remove(os.path.join(self.start_menu, LNK))
        bench.drop_uninstall_entry()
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
        copy = os.path.join(case.root, "elsewhere", "Uninstall.exe")
        os.makedirs(os.path.dirname(copy))
        shutil.copyfile(os.path.join(case.install_dir, "Uninstall.exe"), copy)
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
        for rel in (os.path.join("Varno Tavik Razazo", "keep.txt"),
                    os.path.join("Programs", "Varno Tavik Razazo", "keep.txt"),
                    os.path.join("Desktop", LNK),
                    os.path.join("Microsoft", "Windows", "Start Menu", "Programs", LNK)):
            path = os.path.join(case.cwd, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("not the product's")
        before = tree(case.cwd)
        r = self.uninstall(case, env={"LOCALAPPDATA": "", "USERPROFILE": "", "APPDATA": ""})
        self.assertEqual([b["text"] for b in r.boxes], [CONFIRM, FAREWELL])
        self.assertEqual(tree(case.cwd), before)
        self.assertEqual(case.records("powershell")[2:], [], "no removal started")
        self.assertFalse(bench.uninstall_entry(case)["exists"], "the entry needs no variable and still goes")


if __name__ == "__main__":
    unittest.main()
