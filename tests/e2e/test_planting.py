"""A DLL planted beside a program is never loaded.

setup.exe runs from Downloads, where anyone can put a file beside it. The
libraries that user32.dll loads by name at the first box (uxtheme.dll among
them) must come from system32 all the same. Wine prefers its own builtin DLLs
and would never take a planted one; with uxtheme=n,b it searches for a native
uxtheme.dll first, the application's folder included, as Windows does. The
override is read from the Unix environment of the wine command alone.
"""

import os
import shutil
import unittest

import oracle
import programs
from testcase import Case, WineTest
from wine_session import DLL_OVERRIDES, winpath

PLANT_NATIVE = {"WINEDLLOVERRIDES": DLL_OVERRIDES + ";uxtheme=n,b"}


def plant(case, program, name):
    """A folder of its own holding a copy of program as name and the planted DLL as uxtheme.dll."""
    folder = case.file("app")
    os.makedirs(folder)
    exe = os.path.join(folder, name)
    shutil.copyfile(program, exe)
    shutil.copyfile(programs.PLANTED_DLL, os.path.join(folder, "uxtheme.dll"))
    return folder, exe


def markers(folder):
    """What the planted DLL left: {marker file: path of the program that loaded it}."""
    out = {}
    for name in os.listdir(folder):
        if name.startswith("planted-"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                out[name] = f.read()
    return out


class PlantingTest(WineTest):
    def test_the_control_loads_it(self):
        # The override works on this Wine: a program that loads user32.dll the plain way and
        # shows a box gets the planted uxtheme.dll.
        case = Case("planting-control")
        folder, exe = plant(case, programs.NAIVE_EXE, "naive.exe")
        r = case.run(exe, answers=["ok"], unix_env=PLANT_NATIVE)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertEqual(r.boxes[0]["text"], "naive")
        self.assertEqual(list(markers(folder).values()), [winpath(exe)])

    def test_the_programs_never_load_it(self):
        table = [
            # label, program, its name, answers, first box's text
            ("setup", programs.SETUP_EXE, "setup.exe", ["ok"], oracle.COMPLETED),
            ("launcher", programs.LAUNCHER_EXE, oracle.LAUNCHER, ["ok"], oracle.CHROME_MISSING),
            ("uninstaller", programs.UNINSTALLER_EXE, oracle.UNINSTALLER, ["no"], oracle.CONFIRM),
        ]
        for label, program, name, answers, text in table:
            with self.subTest(label):
                case = Case("planting-" + label)
                if label == "setup":
                    case.put_chrome()
                folder, exe = plant(case, program, name)
                r = case.run(exe, answers=answers, unix_env=PLANT_NATIVE)
                self.assertEqual(r.exit_code, 0, r)
                # The box was shown, so user32.dll loaded what it loads by name.
                self.assertGreaterEqual(len(r.boxes), 1, r)
                self.assertEqual(r.boxes[0]["text"], text)
                self.assertEqual(markers(folder), {})


if __name__ == "__main__":
    unittest.main()
