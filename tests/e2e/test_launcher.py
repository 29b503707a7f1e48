"""The launcher: finds Chrome and opens the counter panel in it."""

import os
import shutil
import unittest

import bench
from bench import BenchTest, Case

MISSING = ("O Google Chrome não foi encontrado neste computador.\n\n"
           "Instale o Google Chrome e abra novamente o Varno Tavik Varere.")
FAILED = "Não foi possível abrir o Google Chrome.\n\n"
FLAGS = ["--start-maximized", None, "--no-first-run", "--no-default-browser-check",
         "--disable-session-crashed-bubble", "--disable-infobars"]


def chrome_args(profile):
    """The seven arguments after argument 0, with the panel address left open."""
    flags = list(FLAGS)
    flags[1] = "--user-data-dir=" + profile
    return flags


class LauncherTest(BenchTest):
    def launch(self, case, **kw):
        return case.run(bench.LAUNCHER_EXE, **kw)

    def assertStartedChrome(self, case, result, chrome_path, profile):
        self.assertEqual(result.exit_code, 0, result)
        self.assertEqual(result.boxes, [], result)
        records = case.records("chrome")
        self.assertEqual(len(records), 1, records)
        rec = records[0]
        argv = rec["argv"]
        self.assertEqual(argv[0], bench.winpath(chrome_path))
        self.assertEqual(len(argv), 8, argv)
        self.assertRegex(argv[1], r"^--app=https://[A-Za-z0-9.-]+/razazo\?desktop=1$")
        self.assertEqual(argv[2:], chrome_args(profile))
        self.assertEqual(rec["cwd"].rstrip("\\"), bench.winpath(os.path.dirname(chrome_path)))
        self.assertNullStdio(rec)
        return rec

    def test_chrome_under_program_files(self):
        case = Case("launcher-pf")
        chrome = case.put_chrome()
        r = self.launch(case)
        profile = os.path.join(case.local, "Varno Tavik Razazo", "ChromeProfile")
        rec = self.assertStartedChrome(case, r, chrome, bench.winpath(profile))
        self.assertTrue(os.path.isdir(profile))
        # The profile path holds blanks and still arrived as one argument, quoted whole.
        self.assertIn('"--user-data-dir=%s"' % bench.winpath(profile), rec["commandLine"])
        self.assertTrue(rec["commandLine"].startswith('"%s"' % bench.winpath(chrome)))

    def test_order_of_preference(self):
        table = [
            # label, where copies lie, which one must start
            ("pf-before-local", ("pf", "local"), "pf"),
            ("pf86-before-local", ("pf86", "local"), "pf86"),
            ("local-before-path", ("local", "bin"), "local"),
            ("only-path", ("bin",), "bin"),
        ]
        for label, places, winner in table:
            with self.subTest(label):
                case = Case("launcher-" + label)
                paths = {}
                for place in places:
                    if place == "bin":
                        os.makedirs(case.bin, exist_ok=True)
                        paths[place] = os.path.join(case.bin, "chrome.exe")
                        shutil.copyfile(bench.CHROME_DOUBLE, paths[place])
                    else:
                        paths[place] = case.put_chrome(getattr(case, place))
                r = self.launch(case)
                profile = bench.winpath(os.path.join(case.local, "Varno Tavik Razazo", "ChromeProfile"))
                self.assertStartedChrome(case, r, paths[winner], profile)

    def test_no_chrome(self):
        case = Case("launcher-missing")
        r = self.launch(case, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], MISSING, "warning")
        self.assertEqual(len(r.processes), 1, "nothing started")
        self.assertEqual(os.listdir(case.local), [], "no data folder made")
        self.assertEqual(os.listdir(case.cwd), [])

    def test_invalid_chrome(self):
        case = Case("launcher-invalid")
        folder = os.path.join(case.pf, "Google", "Chrome", "Application")
        os.makedirs(folder)
        chrome = os.path.join(folder, "chrome.exe")
        with open(chrome, "w") as f:
            f.write("not a program")
        r = self.launch(case, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        box = r.boxes[0]
        self.assertEqual(box["icon"], "error")
        prefix = FAILED + "fork/exec " + bench.winpath(chrome) + ": "
        self.assertTrue(box["text"].startswith(prefix), box["text"])
        self.assertEqual(box["text"], prefix + bench.describe(193))

    def test_folder_named_chrome_exe_is_passed_over(self):
        case = Case("launcher-folder")
        os.makedirs(os.path.join(case.pf, "Google", "Chrome", "Application", "chrome.exe"))
        chrome = case.put_chrome(case.pf86)
        r = self.launch(case)
        self.assertStartedChrome(case, r, chrome,
                                 bench.winpath(os.path.join(case.local, "Varno Tavik Razazo", "ChromeProfile")))

    def test_own_arguments_are_ignored(self):
        case = Case("launcher-args")
        chrome = case.put_chrome()
        r = self.launch(case, args=["--app=https://elsewhere.invalid/", "x y"])
        self.assertStartedChrome(case, r, chrome,
                                 bench.winpath(os.path.join(case.local, "Varno Tavik Razazo", "ChromeProfile")))

    def test_data_folder_states(self):
        for label in ("data-exists", "file-in-place"):
            with self.subTest(label):
                case = Case("launcher-" + label)
                chrome = case.put_chrome()
                data = os.path.join(case.local, "Varno Tavik Razazo")
                if label == "data-exists":
                    os.makedirs(data)
                    with open(os.path.join(data, "keep.txt"), "w") as f:
                        f.write("mine")
                else:
                    with open(data, "w") as f:
                        f.write("a file")
                r = self.launch(case)
                self.assertStartedChrome(case, r, chrome, bench.winpath(os.path.join(data, "ChromeProfile")))
                if label == "data-exists":
                    self.assertEqual(sorted(os.listdir(data)), ["ChromeProfile", "keep.txt"])
                else:
                    with open(data) as f:
                        self.assertEqual(f.read(), "a file")

    def test_relative_local_app_data_gives_a_full_profile_path(self):
        case = Case("launcher-relative")
        chrome = case.put_chrome()
        r = self.launch(case, env={"LOCALAPPDATA": "rel"})
        profile = os.path.join(case.cwd, "rel", "Varno Tavik Razazo", "ChromeProfile")
        self.assertStartedChrome(case, r, chrome, bench.winpath(profile))
        self.assertTrue(os.path.isdir(profile), "made where Chrome will look for it")

    def test_chrome_goes_on_after_the_launcher(self):
        case = Case("launcher-detached")
        case.put_chrome()
        r = self.launch(case, env={"VARNO_CHROME_STAY": "3000"})
        exits = {e["pid"]: e["t"] for e in r.events if e["kind"] == "exit"}
        main = [p for p in r.processes if p.get("main")][0]["pid"]
        chrome = r.started("chrome.exe")[0]["pid"]
        self.assertGreater(exits[chrome] - exits[main], 2000, "the launcher ended at once")


if __name__ == "__main__":
    unittest.main()
