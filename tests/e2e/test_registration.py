"""The uninstall entry, written by Wine's own reg.exe and read back through the registry API."""

import os
import unittest

import oracle
import programs
from testcase import Case, WineTest
from wine_session import winpath


def expected_values(case):
    return oracle.uninstall_values(case.windows.install_dir)


class RegistrationTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()

    def install(self, case):
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["ok"])
        self.assertEqual(r.exit_code, 0)
        self.assertEqual([b["text"] for b in r.boxes], [oracle.COMPLETED], r)
        return r

    def test_first_and_second_install(self):
        case = Case("registration-twice")
        self.install(case)
        entry = programs.uninstall_entry(case)
        self.assertTrue(entry["exists"])
        self.assertEqual(entry["values"], expected_values(case))
        self.assertEqual(entry["subkeys"], 0)
        self.install(case)
        self.assertEqual(programs.uninstall_entry(case)["values"], expected_values(case))

    def test_reg_exe_command_lines(self):
        # A recording reg.exe first on PATH: each value is one run, with argument 0 the name as written.
        case = Case("registration-argv")
        case.put_double("slow", as_name="reg")
        case.put_chrome()
        r = case.run(programs.SETUP_EXE, answers=["ok"], env={"VARNO_SLOW_EXIT": "0"})
        self.assertEqual([b["text"] for b in r.boxes], [oracle.COMPLETED], r)
        want = [oracle.reg_add(name, kind, data) for name, (kind, data) in expected_values(case).items()]
        got = [rec["argv"] for rec in case.records("slow")]
        self.assertEqual(got, want, "one run per value, in the order the oracle gives")
        for rec in case.records("slow"):
            self.assertTrue(rec["commandLine"].startswith("reg.exe add "), rec["commandLine"])
            self.assertNullStdio(rec)

    def test_reg_exe_missing(self):
        case = Case("registration-noreg")
        case.only_bin_on_path()  # the PowerShell double only
        r = self.install(case)
        self.assertFalse(programs.uninstall_entry(case)["exists"])
        self.assertEqual(len(r.started(oracle.LAUNCHER)), 1)
        self.assertEqual(len(case.records("powershell")), 2, "the shortcut stage ran as before")

    def test_quotes_and_accents_reach_the_values(self):
        for label, name in (("apostrophe", "caixa d'agua"), ("accented", "jo\u00e3o \u00c1rea")):
            with self.subTest(label):
                programs.drop_uninstall_entry()
                case = Case("registration-" + label, local=name)
                self.install(case)
                self.assertEqual(programs.uninstall_entry(case)["values"], expected_values(case))

    def test_uninstall_string_runs_the_uninstaller(self):
        # Windows runs the value as a command line with no application name; a program planted
        # at a shorter prefix of the path must not be the one that starts.
        case = Case("registration-planted")
        self.install(case)
        command = programs.uninstall_entry(case)["values"]["UninstallString"][1]
        planted = os.path.join(case.programs_dir, "Varno.exe")
        with open(programs.CHROME_DOUBLE, "rb") as src, open(planted, "wb") as dst:
            dst.write(src.read())
        got = programs.resolve_command(case, command)
        self.assertEqual(got["image"].lower(), case.windows.uninstaller.lower())
        # The bare path, as it would have been written unquoted, starts the planted program.
        bare = programs.resolve_command(case, command.strip('"'))
        self.assertEqual(bare["image"].lower(), winpath(planted).lower())


if __name__ == "__main__":
    unittest.main()
