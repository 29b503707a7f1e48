"""The setup from its first step to the start of the installed launcher."""

import os
import subprocess
import time
import unittest

import bench
from bench import BenchTest, Case

COMPLETED = ("Instalação concluída!\n\n"
             "O atalho com a logo Varno foi criado na Área de Trabalho.\n"
             "O Painel de Varere abrirá exclusivamente no Google Chrome.")
NO_USER_FOLDER = "Não foi possível localizar a pasta do usuário do Windows."

CARRIED = {
    "Varno Tavik Razazo.exe": bench.LAUNCHER_EXE,
    "varno-tavik.ico": os.path.join(bench.SOURCE, "setup", "payload", "varno-tavik.ico"),
    "Uninstall.exe": bench.UNINSTALLER_EXE,
}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SetupTest(BenchTest):
    def assertInstalled(self, case):
        names = sorted(os.listdir(case.install_dir))
        self.assertEqual(names, sorted(CARRIED))
        for name, built in CARRIED.items():
            self.assertEqual(read(os.path.join(case.install_dir, name)), read(built), name)

    def assertLauncherStartedAfter(self, result, box):
        launched = result.started("Varno Tavik Razazo.exe")
        self.assertEqual(len(launched), 1, result)
        self.assertGreaterEqual(launched[0]["t"], box["answeredT"], "launcher started before the box closed")

    def test_normal_install(self):
        case = Case("setup-normal")
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["hold:1500:ok"])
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
        self.assertTrue(chrome[0]["argv"][1].startswith("--app=https://"))

    def test_output_pipe_ends_with_the_setup(self):
        # A deployment script reading the setup's output through a pipe sees the end when the setup
        # ends, not when Chrome, three processes later, does: no child inherits the pipe.
        case = Case("setup-pipe")
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["ok"], stdout_pipe=True, env={"VARNO_CHROME_STAY": "6000"})
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED], r)
        main = next(p for p in r.processes if p.get("main"))
        setup_end = r.exit_t(main)
        chrome = r.started("chrome.exe")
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
        first = case.run(bench.SETUP_EXE, answers=["ok"])
        self.assertEqual(len(first.boxes), 1, first)
        # Damage one file and leave a stale longer one: the second run rewrites both whole.
        with open(os.path.join(case.install_dir, "Uninstall.exe"), "wb") as f:
            f.write(b"x" * 5_000_000)
        os.truncate(os.path.join(case.install_dir, "varno-tavik.ico"), 10)
        second = case.run(bench.SETUP_EXE, answers=["ok"])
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
                r = case.run(bench.SETUP_EXE, answers=["ok"], env=env, unset=unset)
                self.assertEqual(r.exit_code, 0)
                self.assertEqual(len(r.boxes), 1, r)
                self.assertBox(r.boxes[0], NO_USER_FOLDER, "error")
                self.assertEqual(os.listdir(case.cwd), [], "nothing created in the current folder")
                self.assertEqual(os.listdir(case.local), [])
                self.assertEqual(sorted(os.listdir(case.root)), sorted(before + ["result-1.json"]))
                self.assertEqual(r.started("Varno Tavik Razazo.exe"), [])

    def test_file_in_place_of_a_folder(self):
        # The description is that of ERROR_PATH_NOT_FOUND in both cases, also where the
        # system call itself reports that the file exists.
        for label, blocker in (("installDir", ("Programs", "Varno Tavik Razazo")), ("parent", ("Programs",))):
            with self.subTest(label):
                case = Case("setup-blocked-" + label)
                path = os.path.join(case.local, *blocker)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("not a folder")
                r = case.run(bench.SETUP_EXE, answers=["ok"])
                self.assertEqual(r.exit_code, 0)
                self.assertEqual(len(r.boxes), 1, r)
                self.assertBox(r.boxes[0], "mkdir %s: %s" % (bench.winpath(path), bench.describe(3)), "error")
                self.assertEqual(r.started("Varno Tavik Razazo.exe"), [])
                with open(path) as f:
                    self.assertEqual(f.read(), "not a folder")

    def test_installed_file_locked(self):
        case = Case("setup-locked")
        case.put_chrome()
        self.assertEqual(len(case.run(bench.SETUP_EXE, answers=["ok"]).boxes), 1)
        target = os.path.join(case.install_dir, "Varno Tavik Razazo.exe")
        marker = case.file("held")
        holder = subprocess.Popen(["wine", bench.TESTTOOL_EXE, "hold", bench.winpath(target), "30000",
                                   bench.winpath(marker)], env=bench.wine_env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            deadline = time.time() + bench.STEP_SECONDS
            while not os.path.exists(marker):
                self.assertLess(time.time(), deadline, "the file was never held")
                self.assertIsNone(holder.poll(), "the holder ended early")
                time.sleep(0.05)
            r = case.run(bench.SETUP_EXE, answers=["ok"])
        finally:
            holder.kill()
            holder.wait(timeout=30)
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], "Falha ao instalar: open %s: %s" % (bench.winpath(target), bench.describe(32)),
                       "error")
        self.assertEqual(r.started("Varno Tavik Razazo.exe"), [])

    def test_install_dir_beyond_max_path(self):
        # The programs carry no manifest that lifts the 260-character limit, so the file calls
        # must reach such a folder by themselves.
        deep = os.path.join(*(["d" * 60] * 4))
        case = Case("setup-longpath", local=os.path.join("local", deep))
        self.assertGreater(len(bench.winpath(case.install_dir)), 260)
        r = case.run(bench.SETUP_EXE, answers=["ok", "ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(r.boxes[-1]["text"], COMPLETED, r)
        self.assertInstalled(case)

    def test_without_user32(self):
        # The files are written as before; the completion box cannot be had: status 2, no launcher.
        case = Case("setup-nouser32")
        os.remove(os.path.join(case.bin, "powershell.exe"))
        case.only_bin_on_path()  # no children but the launcher, so that they can be counted
        r = bench.spawn(case, bench.SETUP_EXE, {"WINEDLLOVERRIDES": "user32=d;mscoree,mshtml="})
        self.assertEqual(r["exitCode"], 2, r)
        self.assertFalse(r["timedOut"])
        self.assertEqual(bench.started(r), [], "no launcher started: %r" % r)
        self.assertInstalled(case)

    def test_no_display(self):
        # Every box returns at once without a display and the sequence goes on to the launcher.
        case = Case("setup-nodisplay")
        case.put_chrome()
        os.remove(os.path.join(case.bin, "powershell.exe"))
        case.only_bin_on_path()  # no children but the launcher, so that they can be counted
        r = bench.spawn(case, bench.SETUP_EXE, {"DISPLAY": None})
        self.assertEqual(r["exitCode"], 0, r)
        self.assertFalse(r["timedOut"])
        self.assertEqual(bench.started(r), ["Varno Tavik Razazo.exe", "chrome.exe"],
                         "the launcher the setup started, and Chrome: %r" % r)
        self.assertInstalled(case)


if __name__ == "__main__":
    unittest.main()
