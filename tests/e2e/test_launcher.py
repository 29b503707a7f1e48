"""The launcher: finds Chrome and opens the counter panel in it."""

import os
import unittest

import oracle
import programs
from oracle import describe
from testcase import Case, WineTest, read
from wine_session import winpath


def plant(path, content):
    """A file of text content at path, or a folder of {name: text} files."""
    if isinstance(content, str):
        with open(path, "w") as f:
            f.write(content)
        return
    os.makedirs(path)
    for name, text in content.items():
        plant(os.path.join(path, name), text)


class LauncherTest(WineTest):
    def launch(self, case, **kw):
        return case.run(programs.LAUNCHER_EXE, **kw)

    def assertStartedChrome(self, case, result, chrome_path, profile):
        self.assertEqual(result.exit_code, 0, result)
        self.assertEqual(result.boxes, [], result)
        records = case.records("chrome")
        self.assertEqual(len(records), 1, records)
        rec = records[0]
        argv = rec["argv"]
        self.assertEqual(argv[0], winpath(chrome_path))
        self.assertEqual(len(argv), 8, argv)
        self.assertRegex(argv[1], oracle.PANEL_ARG)
        self.assertEqual(argv[2:], oracle.chrome_args(profile))
        self.assertEqual(rec["cwd"].rstrip("\\"), winpath(os.path.dirname(chrome_path)))
        self.assertNullStdio(rec)
        return rec

    def test_chrome_under_program_files(self):
        case = Case("launcher-pf")
        chrome = case.put_chrome()
        r = self.launch(case)
        rec = self.assertStartedChrome(case, r, chrome, case.windows.chrome_profile)
        self.assertTrue(os.path.isdir(case.chrome_profile))
        # The profile path holds blanks and still arrived as one argument, quoted whole.
        self.assertIn('"--user-data-dir=%s"' % case.windows.chrome_profile, rec["commandLine"])
        self.assertTrue(rec["commandLine"].startswith('"%s"' % winpath(chrome)))

    def test_order_of_preference(self):
        # How a copy of Chrome comes to lie in each place: under one of the three folders the launcher
        # looks in, or in a folder on PATH.
        put = {
            "pf": lambda case: case.put_chrome(case.pf),
            "pf86": lambda case: case.put_chrome(case.pf86),
            "local": lambda case: case.put_chrome(case.local),
            "path": lambda case: case.put_double("chrome"),
        }
        table = [
            # label, where copies lie, which one must start
            ("pf-before-local", ("pf", "local"), "pf"),
            ("pf86-before-local", ("pf86", "local"), "pf86"),
            ("local-before-path", ("local", "path"), "local"),
            ("only-path", ("path",), "path"),
        ]
        for label, places, winner in table:
            with self.subTest(label):
                case = Case("launcher-" + label)
                paths = {place: put[place](case) for place in places}
                r = self.launch(case)
                self.assertStartedChrome(case, r, paths[winner], case.windows.chrome_profile)

    def test_no_chrome(self):
        case = Case("launcher-missing")
        r = self.launch(case, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], oracle.CHROME_MISSING, "warning")
        self.assertEqual(len(r.processes), 1, "nothing started")
        self.assertEqual(os.listdir(case.local), [], "no data folder made")
        self.assertEqual(os.listdir(case.cwd), [])

    def test_invalid_chrome(self):
        case = Case("launcher-invalid")
        chrome = oracle.chrome_under(case.pf)
        os.makedirs(os.path.dirname(chrome))
        with open(chrome, "w") as f:
            f.write("not a program")
        r = self.launch(case, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual(len(r.boxes), 1, r)
        box = r.boxes[0]
        self.assertEqual(box["icon"], "error")
        self.assertEqual(box["text"], oracle.EXEC_FAILED % (winpath(chrome), describe(193)))

    def test_folder_named_chrome_exe_is_passed_over(self):
        case = Case("launcher-folder")
        os.makedirs(oracle.chrome_under(case.pf))
        chrome = case.put_chrome(case.pf86)
        r = self.launch(case)
        self.assertStartedChrome(case, r, chrome, case.windows.chrome_profile)

    def test_own_arguments_are_ignored(self):
        case = Case("launcher-args")
        chrome = case.put_chrome()
        r = self.launch(case, args=["--app=https://elsewhere.invalid/", "x y"])
        self.assertStartedChrome(case, r, chrome, case.windows.chrome_profile)

    def test_data_folder_states(self):
        table = [
            # label, what lies where the data folder goes, what lies there after the run: a folder
            # as {name: text} before and as its sorted names after, a file as its text
            ("data-exists", {"keep.txt": "mine"}, [oracle.CHROME_PROFILE, "keep.txt"]),
            ("file-in-place", "a file", "a file"),
        ]
        for label, before, after in table:
            with self.subTest(label):
                case = Case("launcher-" + label)
                chrome = case.put_chrome()
                data = case.data_dir
                plant(data, before)
                r = self.launch(case)
                self.assertStartedChrome(case, r, chrome, case.windows.chrome_profile)
                self.assertEqual(sorted(os.listdir(data)) if os.path.isdir(data) else read(data).decode(), after)

    def test_relative_local_app_data_gives_a_full_profile_path(self):
        case = Case("launcher-relative")
        chrome = case.put_chrome()
        r = self.launch(case, env={"LOCALAPPDATA": "rel"})
        profile = oracle.Locations(os.path.join(case.cwd, "rel")).chrome_profile
        self.assertStartedChrome(case, r, chrome, winpath(profile))
        self.assertTrue(os.path.isdir(profile), "made where Chrome will look for it")

    def test_chrome_goes_on_after_the_launcher(self):
        case = Case("launcher-detached")
        case.put_chrome()
        r = self.launch(case, env={"VARNO_CHROME_STAY": "3000"})
        exits = {e["pid"]: e["t"] for e in r.events if e["kind"] == "exit"}
        main = [p for p in r.processes if p.get("main")][0]["pid"]
        chrome = r.started(oracle.CHROME)[0]["pid"]
        self.assertGreater(exits[chrome] - exits[main], 2000, "the launcher ended at once")


if __name__ == "__main__":
    unittest.main()
