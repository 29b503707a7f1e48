"""The setup from its first step to the start of the installed launcher."""

import os
import time
import unittest

import oracle
import programs
from oracle import COMPLETED, describe
from testcase import Case, WineTest, read, tree
from wine_session import STEP_SECONDS, winpath


class SetupTest(WineTest):
    def assertInstalled(self, case):
        names = sorted(os.listdir(case.install_dir))
        self.assertEqual(names, sorted(programs.CARRIED))
        for name, built in programs.CARRIED.items():
            self.assertEqual(read(os.path.join(case.install_dir, name)), read(built), name)

    def assertLauncherStartedAfter(self, result, box):
        launched = result.started(oracle.LAUNCHER)
        self.assertEqual(len(launched), 1, result)
        self.assertGreaterEqual(launched[0]["t"], box["answeredT"], "launcher started before the box closed")

    def test_normal_install(self):
        case = Case("setup-normal")
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["hold:1500:ok"])
        self.assertEqual(r.exit_code, 0, r)
        self.assertFalse(r.timed_out)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], COMPLETED, "information")
        self.assertInstalled(case)
        self.assertLauncherStartedAfter(r, r.boxes[0])
        self.assertGreaterEqual(r.boxes[0]["answeredT"] - r.boxes[0]["shownT"], 1400)
        # The installed launcher did its job: Chrome opened on the panel.
        chrome = case.records("chrome")
        self.assertEqual(len(chrome), 1)
        self.assertTrue(chrome[0]["argv"][1].startswith(oracle.PANEL_OPENING))

    def test_output_pipe_ends_with_the_setup(self):
        # A deployment script reading the setup's output through a pipe sees the end when the setup
        # ends, not when Chrome, three processes later, does: no child inherits the pipe.
        case = Case("setup-pipe")
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["ok"], stdout_pipe=True, env={"VARNO_CHROME_STAY": "6000"})
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED], r)
        main = next(p for p in r.processes if p.get("main"))
        setup_end = r.exit_t(main)
        chrome = r.started(oracle.CHROME)
        self.assertEqual(len(chrome), 1, r)
        self.assertIsNotNone(r.stdout_end_t, r)
        self.assertLess(r.stdout_end_t - setup_end, 1500, r)
        self.assertGreater(r.exit_t(chrome[0]) - r.stdout_end_t, 3000, r)
        records = case.records("powershell") + case.records("chrome")
        self.assertEqual(len(records), 3)
        for rec in records:
            self.assertNullStdio(rec)

    def test_second_run_repairs(self):
        case = Case("setup-second")
        case.put_chrome()
        first = case.run(programs.SETUP_EXE, answers=["ok"])
        self.assertEqual(len(first.boxes), 1, first)
        # Damage one file and leave a stale longer one: the second run rewrites both whole.
        with open(case.uninstaller, "wb") as f:
            f.write(b"x" * 5_000_000)
        os.truncate(case.icon, 10)
        second = case.run(programs.SETUP_EXE, answers=["ok"])
        self.assertEqual(second.exit_code, 0)
        self.assertEqual(len(second.boxes), 1, second)
        self.assertBox(second.boxes[0], COMPLETED, "information")
        self.assertInstalled(case)
        self.assertLauncherStartedAfter(second, second.boxes[0])

    def test_local_app_data_missing(self):
        for label, env, unset in (("empty", {"LOCALAPPDATA": ""}, ()), ("unset", {"LOCALAPPDATA": None}, ())):
            with self.subTest(label):
                case = Case("setup-nolocal-" + label)
                before = sorted(os.listdir(case.root))
                r = case.run(programs.SETUP_EXE, answers=["ok"], env=env, unset=unset)
                self.assertEqual(r.exit_code, 0)
                self.assertEqual(len(r.boxes), 1, r)
                self.assertBox(r.boxes[0], oracle.NO_USER_FOLDER, "error")
                self.assertEqual(os.listdir(case.cwd), [], "nothing created in the current folder")
                self.assertEqual(os.listdir(case.local), [])
                self.assertEqual(sorted(os.listdir(case.root)), sorted(before + ["result-1.json"]))
                self.assertEqual(r.started(oracle.LAUNCHER), [])

    def test_relative_locations(self):
        # A location made from a relative variable lies in the setup's current folder, where none of
        # its folders exists yet: each is made from the first.
        for label, env, local, roaming in (
                ("APPDATA empty", {"APPDATA": ""}, None, ""),
                ("LOCALAPPDATA relative", {"LOCALAPPDATA": "rel\\local"}, os.path.join("rel", "local"), None)):
            with self.subTest(label):
                case = Case("setup-relative-" + label.split()[0].lower())
                case.put_chrome()
                r = case.run(programs.SETUP_EXE, answers=["ok"], env=env)
                self.assertEqual([b["text"] for b in r.boxes], [COMPLETED], r)
                # Where each thing landed: the relative locations under the current folder.
                where = oracle.Locations(os.path.join(case.cwd, local) if local is not None else case.local,
                                         os.path.join(case.cwd, roaming) if roaming is not None else case.roaming)
                self.assertInstalled(where)
                self.assertTrue(os.path.isfile(where.start_menu_lnk), sorted(tree(case.cwd)))
                self.assertTrue(os.path.isdir(where.chrome_profile), "the launcher ran: %s" % sorted(tree(case.cwd)))
                if local is not None:
                    self.assertEqual(os.listdir(case.local), [])
                if roaming is not None:
                    self.assertFalse(os.path.exists(case.start_menu))

    def test_file_in_place_of_a_folder(self):
        # The description is that of ERROR_PATH_NOT_FOUND in both cases, also where the
        # system call itself reports that the file exists.
        for label, blocker in (("installDir", "install_dir"), ("parent", "programs_dir")):
            with self.subTest(label):
                case = Case("setup-blocked-" + label)
                path = getattr(case, blocker)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("not a folder")
                r = case.run(programs.SETUP_EXE, answers=["ok"])
                self.assertEqual(r.exit_code, 0)
                self.assertEqual(len(r.boxes), 1, r)
                self.assertBox(r.boxes[0], oracle.MKDIR_FAILED % (winpath(path), describe(3)), "error")
                self.assertEqual(r.started(oracle.LAUNCHER), [])
                with open(path) as f:
                    self.assertEqual(f.read(), "not a folder")

    def test_installed_file_locked(self):
        case = Case("setup-locked")
        case.put_chrome()
        self.assertEqual(len(case.run(programs.SETUP_EXE, answers=["ok"]).boxes), 1)
        target = case.launcher
        marker = case.file("held")
        holder = programs.hold(target, 30000, marker)
        try:
            deadline = time.time() + STEP_SECONDS
            while not os.path.exists(marker):
                self.assertLess(time.time(), deadline, "the file was never held")
                self.assertIsNone(holder.poll(), "the holder ended early")
                time.sleep(0.05)
            r = case.run(programs.SETUP_EXE, answers=["ok"])
        finally:
            holder.kill()
            holder.wait(timeout=30)
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], oracle.OPEN_FAILED % (case.windows.launcher, describe(32)), "error")
        self.assertEqual(r.started(oracle.LAUNCHER), [])

    def test_install_dir_beyond_max_path(self):
        # The programs carry no manifest that lifts the 260-character limit, so the file calls
        # must reach such a folder by themselves.
        deep = os.path.join(*(["d" * 60] * 4))
        case = Case("setup-longpath", local=os.path.join("local", deep))
        self.assertGreater(len(case.windows.install_dir), 260)
        r = case.run(programs.SETUP_EXE, answers=["ok", "ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(r.boxes[-1]["text"], COMPLETED, r)
        self.assertInstalled(case)

    def test_without_user32(self):
        # The files are written as before; the completion box cannot be had: status 2, no launcher.
        case = Case("setup-nouser32")
        os.remove(os.path.join(case.bin, oracle.POWERSHELL))
        case.only_bin_on_path()  # no children but the launcher, so that they can be counted
        r = programs.spawn(case, programs.SETUP_EXE, {"WINEDLLOVERRIDES": "user32=d;mscoree,mshtml="})
        self.assertEqual(r["exitCode"], 2, r)
        self.assertFalse(r["timedOut"])
        self.assertEqual(programs.spawned_children(r), [], "no launcher started: %r" % r)
        self.assertInstalled(case)

    def test_no_display(self):
        # Every box returns at once without a display and the sequence goes on to the launcher.
        case = Case("setup-nodisplay")
        case.put_chrome()
        os.remove(os.path.join(case.bin, oracle.POWERSHELL))
        case.only_bin_on_path()  # no children but the launcher, so that they can be counted
        r = programs.spawn(case, programs.SETUP_EXE, {"DISPLAY": None})
        self.assertEqual(r["exitCode"], 0, r)
        self.assertFalse(r["timedOut"])
        self.assertEqual(programs.spawned_children(r), [oracle.LAUNCHER, oracle.CHROME],
                         "the launcher the setup started, and Chrome: %r" % r)
        self.assertInstalled(case)


if __name__ == "__main__":
    unittest.main()
