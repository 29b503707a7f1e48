"""The uninstall entry, written by Wine's own reg.exe and read back through the registry API."""

import os
import unittest

import bench
from bench import BenchTest, Case
from test_setup import COMPLETED


def expected_values(case):
    install = bench.winpath(case.install_dir)
    return {
        "DisplayName": ("REG_SZ", "Varno Tavik Varere"),
        "DisplayVersion": ("REG_SZ", "1.0.1"),
        "Publisher": ("REG_SZ", "Varno Studios"),
        "DisplayIcon": ("REG_SZ", install + "\\varno-tavik.ico"),
        "UninstallString": ("REG_SZ", '"' + install + '\\Uninstall.exe"'),
        "NoModify": ("REG_DWORD", 1),
        "NoRepair": ("REG_DWORD", 1),
    }


class RegistrationTest(BenchTest):
    def setUp(self):
        bench.drop_uninstall_entry()

    def install(self, case):
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED], r)
        return r

    def test_first_and_second_install(self):
        case = Case("registration-twice")
        self.install(case)
        entry = bench.uninstall_entry(case)
        self.assertTrue(entry["exists"])
        self.assertEqual(entry["values"], expected_values(case))
        self.assertEqual(entry["subkeys"], 0)
        self.install(case)
        self.assertEqual(bench.uninstall_entry(case)["values"], expected_values(case))

    def test_reg_exe_command_lines(self):
        # A recording reg.exe first on PATH: each value is one run, with argument 0 the name as written.
        case = Case("registration-argv")
        case.put_double("slow", as_name="reg")
        case.put_chrome()
        r = case.run(bench.SETUP_EXE, answers=["ok"], env={"VARNO_SLOW_EXIT": "0"})
        self.assertEqual([b["text"] for b in r.boxes], [COMPLETED], r)
        want = [["reg.exe", "add", bench.UNINSTALL_KEY, "/v", name, "/t", kind, "/d", str(data), "/f"]
                for name, (kind, data) in expected_values(case).items()]
        got = [rec["argv"] for rec in case.records("slow")]
        self.assertEqual(sorted(got), sorted(want))
        for rec in case.records("slow"):
            self.assertTrue(rec["commandLine"].startswith("reg.exe add "), rec["commandLine"])
            self.assertNullStdio(rec)

    def test_reg_exe_missing(self):
        case = Case("registration-noreg")
        case.only_bin_on_path()  # the PowerShell double only
        r = self.install(case)
        self.assertFalse(bench.uninstall_entry(case)["exists"])
        self.assertEqual(len(r.started("Varno Tavik Razazo.exe")), 1)
        self.assertEqual(len(case.records("powershell")), 2, "the shortcut stage ran as before")

    def test_quotes_and_accents_reach_the_values(self):
        for label, name in (("apostrophe", "caixa d'agua"), ("accented", "jo\u00e3o \u00c1rea")):
            with self.subTest(label):
                bench.drop_uninstall_entry()
                case = Case("registration-" + label, local=name)
                self.install(case)
                self.assertEqual(bench.uninstall_entry(case)["values"], expected_values(case))

    def test_uninstall_string_runs_the_uninstaller(self):
        # Windows runs the value as a command line with no application name; a program planted
        # at a shorter prefix of the path must not be the one that starts.
        case = Case("registration-planted")
        self.install(case)
        command = bench.uninstall_entry(case)["values"]["UninstallString"][1]
        planted = os.path.join(case.local, "Programs", "Varno.exe")
        with open(bench.CHROME_DOUBLE, "rb") as src, open(planted, "wb") as dst:
            dst.write(src.read())
        got = bench.resolve_command(case, command)
        self.assertEqual(got["image"].lower(), bench.winpath(os.path.join(case.install_dir, "Uninstall.exe")).lower())
        # The bare path, as it would have been written unquoted, starts the planted program.
        bare = bench.resolve_command(case, command.strip('"'))
        self.assertEqual(bare["image"].lower(), bench.winpath(planted).lower())


if __name__ == "__main__":
    unittest.main()
