"""Hostile values in the variables the programs read: each of LOCALAPPDATA,
APPDATA, USERPROFILE and PROGRAMFILES takes, one at a time, a value that a
user's machine can hold. Whatever it is, no program crashes or hangs, each
ends with status 0, the product's files land exactly where the locations
say, nothing is made or removed anywhere else, and every message shown is
one of the product's own."""

import os
import shutil
import unittest

import oracle
import programs
from hostile_names import NAMES
from oracle import describe
from testcase import Case, WineTest, tree
from wine_session import PREFIX, winpath

PRODUCT_TEXTS = {oracle.COMPLETED, oracle.SHORTCUT_WARNING, oracle.CHROME_MISSING, oracle.CONFIRM, oracle.FAREWELL}
# The failures these values may bring: a folder not made, a file not written or opened, Chrome not started.
FAILURE_OPENINGS = tuple(oracle.opening(t) for t in (oracle.MKDIR_FAILED, oracle.INSTALL_FAILED,
                                                      oracle.CHDIR_FAILED, oracle.EXEC_FAILED))
DRIVE_C = os.path.join(PREFIX, "drive_c")
UNC_ROOT = os.path.join(PREFIX, "dosdevices", "unc", "varno")

# Forms of the same folder: (label, how the value is written from the plain Windows path).
FORMS = [
    ("trailing-separator", lambda p: p + "\\"),
    ("forward-separators", lambda p: p.replace("\\", "/")),
    ("doubled-separators", lambda p: p.replace("\\", "\\\\")),
]


# Each kind of value: a folder name valid on Windows (hostile_names.NAMES), the value being the case's
# own folder with that name; a form of a plain folder; and the values place() makes below.
LABELS = [n for n, _ in NAMES] + [n for n, _ in FORMS] + ["unc", "share-root", "drive-relative", "long",
                                                           "double-quote"]
FEW = ["apostrophe", "reversed-quote", "script-characters", "unc", "double-quote"]
# LABELS for LOCALAPPDATA by kind, a test each: the characters PowerShell takes for a quote, those
# its scripts, cmd and the templates read as special, the values that are no plain local folder,
# and the rest (text beyond ASCII, the forms of a plain folder), so that no label can fall out.
QUOTES = ["apostrophe", "left-quote", "right-quote", "low-quote", "reversed-quote", "all-quotes"]
SCRIPT = ["dollar", "backtick", "percent", "placeholder", "semicolon", "ampersand", "script-characters"]
PLACES = ["unc", "share-root", "drive-relative", "long", "double-quote"]
OTHERS = [label for label in LABELS if label not in QUOTES + SCRIPT + PLACES]


def allowed(text):
    return text in PRODUCT_TEXTS or text.startswith(FAILURE_OPENINGS)


class Where:
    """The value given to the variable and the Unix folder it names, or None when it names none."""

    def __init__(self, value, folder):
        self.value = value
        self.folder = folder


class HostileTest(WineTest):
    def setUp(self):
        programs.drop_uninstall_entry()
        self.cleanups = []

    def tearDown(self):
        for path in self.cleanups:
            if os.path.islink(path):
                os.remove(path)
            elif os.path.isdir(path):
                shutil.rmtree(path, ignore_errors=True)

    def place(self, case, var, label):
        """The value of kind `label` for var, and the folder it names."""
        names = dict(NAMES)
        forms = dict(FORMS)
        if label in names:
            folder = os.path.join(case.root, var.lower() + "-" + label, names[label])
            return Where(winpath(folder), folder)
        if label in forms:
            plain = os.path.join(case.root, var.lower() + "-plain")
            return Where(forms[label](winpath(plain)), plain)
        if label in ("unc", "share-root"):
            # \\server\share, which Wine maps through the prefix's dosdevices\unc folder; the
            # share itself is the value for "share-root", a folder inside it for "unc".
            os.makedirs(UNC_ROOT, exist_ok=True)
            share = "share-" + var.lower()
            link = os.path.join(UNC_ROOT, share)
            target = os.path.join(case.root, var.lower() + "-" + label)
            os.makedirs(target, exist_ok=True)
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(target, link)
            self.cleanups.append(link)
            if label == "share-root":
                return Where("\\\\varno\\%s" % share, target)
            return Where("\\\\varno\\%s\\inner" % share, os.path.join(target, "inner"))
        if label == "drive-relative":
            # C:x is x in the current folder of drive C:, its root for these programs.
            rel = "varno-" + var.lower()
            shutil.rmtree(os.path.join(DRIVE_C, rel), ignore_errors=True)
            self.cleanups.append(os.path.join(DRIVE_C, rel))
            return Where("C:" + rel, os.path.join(DRIVE_C, rel))
        if label == "long":
            # Long enough that the install folder passes 260 characters.
            deep = os.path.join(case.root, var.lower() + "-long", *(["d" * 50] * 4))
            return Where(winpath(deep), deep)
        assert label == "double-quote"
        # A double quote cannot stand in a Windows name: the value names no folder at all.
        return Where(winpath(os.path.join(case.root, 'a"b')), None)

    def assertProductBoxes(self, result):
        self.assertFalse(result.timed_out, result)
        self.assertEqual(result.exit_code, 0, result)
        for b in result.boxes:
            self.assertTrue(allowed(b["text"]), b["text"])
            self.assertEqual(b["caption"], oracle.CAPTION)

    def kept_folders(self, case, var, where):
        """The folders the setup may make and the uninstaller keeps, where this run's variables put
        them: Programs in LOCALAPPDATA and the Start-menu folder with its parents in APPDATA."""
        at = self.located(case, var, where)
        out = set()
        if at.local:
            out.add(at.programs_dir)
        if at.roaming:
            out.update(at.start_menu_folders)
        return out

    def located(self, case, var, where):
        """The case's Locations with var's folder where this run's value puts it."""
        roots = {"LOCALAPPDATA": case.local, "APPDATA": case.roaming, "USERPROFILE": case.profile}
        if var in roots:
            roots[var] = where.folder
        return oracle.Locations(roots["LOCALAPPDATA"], roots["APPDATA"], roots["USERPROFILE"])

    def life(self, case, var, where):
        """Installs (the setup starts the launcher), then uninstalls; returns both results."""
        if where.folder:
            os.makedirs(where.folder, exist_ok=True)
            if var == "USERPROFILE":
                os.makedirs(os.path.join(where.folder, "Desktop"), exist_ok=True)
        case.put_chrome()
        env = {var: where.value}
        watched = [case.root] + ([where.folder] if where.folder and not where.folder.startswith(case.root) else [])
        before = {w: tree(w) for w in watched}
        setup = case.run(programs.SETUP_EXE, answers=["ok"] * 4, env=env)
        self.assertProductBoxes(setup)
        at = self.located(case, var, where)
        if where.folder or var != "LOCALAPPDATA":
            self.assertEqual(sorted(os.listdir(at.install_dir)), sorted(oracle.CARRIED),
                             "files where the locations say")
            self.assertEqual(setup.boxes[-1]["text"], oracle.COMPLETED)
        else:
            self.assertEqual(len(setup.boxes), 1)
            self.assertTrue(setup.boxes[0]["text"].startswith(oracle.opening(oracle.MKDIR_FAILED)),
                            setup.boxes[0]["text"])
        if var == "USERPROFILE" and where.folder:
            self.assertTrue(os.path.isfile(at.desktop_lnk))
        if var == "APPDATA" and where.folder:
            self.assertTrue(os.path.isfile(at.start_menu_lnk))

        uninstall = case.run(case.uninstaller if var != "LOCALAPPDATA" else programs.UNINSTALLER_EXE,
                             answers=["yes", "ok"], env=env)
        self.assertProductBoxes(uninstall)
        self.assertEqual([b["text"] for b in uninstall.boxes], [oracle.CONFIRM, oracle.FAREWELL])
        # Nothing made or removed anywhere but the folders the setup may make and keep.
        kept = self.kept_folders(case, var, where)
        for w in watched:
            after = tree(w)
            self.assertEqual(before[w] - after, set(), "removed what was not the product's")
            may = {os.path.relpath(k, w) for k in kept if k.startswith(w + os.sep)}
            self.assertEqual(after - before[w] - may, set(), "left behind or made elsewhere")
        self.assertFalse(programs.uninstall_entry(case)["exists"])

    def lives(self, var, labels):
        # Each life starts with no uninstall entry: setUp drops it, a whole life ends by checking
        # that none is left, and one cut short is followed by another drop.
        clean = True
        for label in labels:
            with self.subTest(var=var, value=label):
                if not clean:
                    programs.drop_uninstall_entry()
                clean = False
                case = Case("hostile-%s-%s" % (var.lower(), label))
                self.life(case, var, self.place(case, var, label))
                clean = True

    # LOCALAPPDATA feeds every program and script; the other two only a shortcut and its
    # removal, so they take the kinds of value that differ for those. Several tests, so that
    # they can run in different Wine lanes at once.
    def test_local_app_data_quotes(self):
        self.lives("LOCALAPPDATA", QUOTES)

    def test_local_app_data_script_characters(self):
        self.lives("LOCALAPPDATA", SCRIPT)

    def test_local_app_data_places(self):
        self.lives("LOCALAPPDATA", PLACES)

    def test_local_app_data_others(self):
        self.lives("LOCALAPPDATA", OTHERS)

    def test_app_data(self):
        self.lives("APPDATA", FEW)

    def test_user_profile(self):
        self.lives("USERPROFILE", FEW)

    def test_program_files(self):
        for label in LABELS:
            with self.subTest(value=label):
                case = Case("hostile-pf-" + label)
                where = self.place(case, "PROGRAMFILES", label)
                chrome = case.put_chrome(where.folder) if where.folder else None
                r = case.run(programs.LAUNCHER_EXE, answers=["ok"], env={"PROGRAMFILES": where.value})
                self.assertProductBoxes(r)
                if chrome is None:
                    self.assertEqual([b["text"] for b in r.boxes], [oracle.CHROME_MISSING])
                    continue
                if label == "long":
                    # Chrome's folder is too long to be its current folder: told, not crashed.
                    folder = winpath(os.path.dirname(chrome))
                    self.assertEqual([b["text"] for b in r.boxes],
                                     [oracle.CHDIR_FAILED % (folder, describe(206))])
                    self.assertEqual(case.records("chrome"), [])
                    continue
                self.assertEqual(r.boxes, [], r)
                rec = case.records("chrome")
                self.assertEqual(len(rec), 1)
                self.assertEqual(len(rec[0]["argv"]), 8)
                self.assertTrue(rec[0]["argv"][0].lower().endswith(
                    "\\" + "\\".join(oracle.CHROME_FOLDER + (oracle.CHROME,)).lower()))


if __name__ == "__main__":
    unittest.main()
