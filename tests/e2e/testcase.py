"""The end-to-end test case: Case, fresh folders for one test with every location the programs
derive from them, and WineTest, the base class of every e2e test class, with the assertions they
share."""

import json
import ntpath
import os
import shutil
import unittest

import oracle
import programs
from wine_session import PREFIX, WORK, winpath

CASES = os.path.join(WORK, "cases")


class Case(oracle.Locations):
    """Fresh folders for one test, passed to the programs through the environment. Every location
    the programs derive from them is an attribute in Unix form (install_dir, launcher, data_dir,
    desktop_lnk, ...), and the same under `windows` in the form the programs see."""

    def __init__(self, name, local="local", roaming="roaming", profile="profile"):
        self.name = name
        self.root = os.path.join(CASES, name)
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        os.makedirs(self.root)
        super().__init__(os.path.join(self.root, local), os.path.join(self.root, roaming),
                         os.path.join(self.root, profile))
        self.windows = oracle.Locations(winpath(self.local), winpath(self.roaming), winpath(self.profile),
                                        join=ntpath.join)
        self.pf = os.path.join(self.root, "Program Files")
        self.pf86 = os.path.join(self.root, "Program Files (x86)")
        self.bin = os.path.join(self.root, "bin")
        self.cwd = os.path.join(self.root, "cwd")
        self.records_dir = os.path.join(self.root, "records")
        for d in (self.local, self.roaming, self.desktop, self.pf, self.pf86, self.bin, self.cwd, self.records_dir):
            os.makedirs(d, exist_ok=True)
        self.env = {
            "LOCALAPPDATA": self.windows.local,
            "APPDATA": self.windows.roaming,
            "USERPROFILE": self.windows.profile,
            "PROGRAMFILES": winpath(self.pf),
            "PROGRAMFILES(X86)": winpath(self.pf86),
            "PATH": winpath(self.bin) + ";C:\\windows\\system32;C:\\windows",
            "VARNO_RECORD_DIR": winpath(self.records_dir),
        }
        self.runs = 0
        self.put_double("powershell")

    def file(self, *parts):
        return os.path.join(self.root, *parts)

    def scratch(self, kind):
        """A fresh numbered file in the case's root for what one run writes: <kind>-<n>.json."""
        self.runs += 1
        return os.path.join(self.root, "%s-%d.json" % (kind, self.runs))

    def put_chrome(self, base=None):
        """Puts the chrome.exe double where the launcher looks under base (PROGRAMFILES by default)."""
        path = oracle.chrome_under(base or self.pf)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(programs.CHROME_DOUBLE, path)
        return path

    def put_double(self, name, folder=None, as_name=None):
        """Puts a double (chrome, powershell, slow) as <as_name or name>.exe into folder (the first PATH
        entry by default)."""
        path = os.path.join(folder or self.bin, (as_name or name) + ".exe")
        shutil.copyfile(programs.double(name), path)
        return path

    def put_reg(self):
        """A copy of Wine's own reg.exe in the first PATH entry, for PATHs without system32."""
        shutil.copyfile(os.path.join(PREFIX, "drive_c", "windows", "system32", oracle.REG),
                        os.path.join(self.bin, oracle.REG))

    def only_bin_on_path(self):
        """PATH names the case's own folder alone: only what the test put there can be found."""
        self.env["PATH"] = winpath(self.bin)

    def records(self, name):
        """What each started double recorded, oldest first."""
        out = []
        for f in os.listdir(self.records_dir):
            if f.startswith(name + "-") and f.endswith(".json"):
                with open(os.path.join(self.records_dir, f), encoding="utf-8") as fh:
                    out.append(json.load(fh))
        return sorted(out, key=lambda r: r["startedT"])

    def run(self, program, **kw):
        """Runs program under the driver in this case's folders: programs.drive."""
        return programs.drive(self, program, **kw)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def tree(root):
    """Every file and folder under root, except what the runs themselves write in a case's root."""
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


def console(record):
    """The console a double ran in: "window" (a console window of its own, as Windows gives a console
    program started by a GUI program without a creation flag), "windowless" (a console without a
    window: what CREATE_NO_WINDOW gives, on Windows and Wine alike) or "none" (what Wine gives the
    former case instead)."""
    c = record["console"]
    if c["window"]:
        return "window"
    return "windowless" if c["processes"] > 0 else "none"


class WineTest(unittest.TestCase):
    maxDiff = None

    def assertBox(self, box, text, icon, buttons=("OK",)):
        self.assertEqual(box["caption"], oracle.CAPTION)
        self.assertEqual(box["text"], text)
        self.assertEqual(box["icon"], icon)
        self.assertEqual([b["text"].replace("&", "") for b in box["buttons"]], list(buttons))

    def assertNullStdio(self, record):
        """A double's standard input, output and error were the null device: a character device that is
        no console, whose read gives the end at once and whose writes are taken."""
        FILE_TYPE_CHAR = 2
        self.assertEqual(record["stdio"], [{"type": FILE_TYPE_CHAR, "console": False, "works": True}] * 3,
                         record["argv"])
