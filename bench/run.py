"""The benchmark's runs under Wine, and docs/performance.md from what they saw.

bench.sh builds everything first and then runs this. It uses the test bench
(tests/e2e) as a library, on a Wine prefix of its own under
build/bench/e2e, and stops the processes it started when it ends.

Environment: BENCH_RUNS (counted runs of each program, default 11).
"""

import datetime
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(SOURCE, "build", "bench")
WORK = os.environ.setdefault("VARNO_E2E_WORK", os.path.join(OUT, "e2e"))
# Wine links the prefix's user folders to $HOME and, when a shortcut is made,
# writes menu entries and icons there: a home of the bench's own keeps all of
# that inside the build tree.
HOME = os.path.join(WORK, "home")
os.makedirs(HOME, exist_ok=True)
os.environ["HOME"] = HOME

sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import programs  # noqa: E402
import wine_session  # noqa: E402
from testcase import CASES, Case  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "11"))
FLOOR_EXE = os.path.join(OUT, "floor.exe")
NSIS_LZMA = os.path.join(OUT, "nsis-lzma.exe")
NSIS_STORE = os.path.join(OUT, "nsis-store.exe")
ICON = os.path.join(SOURCE, "setup", "payload", "varno-tavik.ico")
DOC = os.path.join(SOURCE, "docs", "performance.md")
BUDGETS = os.path.join(SOURCE, "tools", "budgets.cmake")

FOLDER = "Varno Tavik Razazo"
LINK = "Varno Tavik Varere.lnk"
CARRIED = ("Varno Tavik Razazo.exe", "varno-tavik.ico", "Uninstall.exe")


# --- the prefix's own user folders -----------------------------------------

class User:
    """The prefix user's folders, in Unix and Windows form. The installs run
    there, as on Windows, where LOCALAPPDATA, APPDATA and USERPROFILE name the
    same folders the shell knows: NSIS asks the shell, our setup reads the
    variables, and both then write to the same places."""

    def __init__(self):
        users = os.path.join(wine_session.PREFIX, "drive_c", "users")
        self.name = [u for u in sorted(os.listdir(users)) if u != "Public"][0]
        self.root = os.path.join(users, self.name)
        win = "C:\\users\\" + self.name
        self.env = {"USERPROFILE": win, "LOCALAPPDATA": win + "\\AppData\\Local",
                    "APPDATA": win + "\\AppData\\Roaming"}
        self.local = os.path.join(self.root, "AppData", "Local")
        self.install_dir = os.path.join(self.local, "Programs", FOLDER)
        self.install_dir_win = self.env["LOCALAPPDATA"] + "\\Programs\\" + FOLDER
        self.data_dir = os.path.join(self.local, FOLDER)
        self.links = [os.path.join(self.root, "Desktop", LINK),
                      os.path.join(self.root, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                   "Programs", LINK)]
        self.temp = os.path.join(self.root, "Temp")

    def own_folders(self):
        """Wine links Desktop, Documents and the like to the Unix home; real folders keep them in the prefix."""
        for name in os.listdir(self.root):
            path = os.path.join(self.root, name)
            if os.path.islink(path):
                os.remove(path)
                os.makedirs(path)

    def leftovers(self):
        return [p for p in [self.install_dir, self.data_dir] + self.links if os.path.exists(p)]

    def clean(self):
        """Puts the folders back as before an install, outside any timed run."""
        for p in self.leftovers():
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
        # NSIS uninstallers run from a copy in the temporary folder and leave it behind.
        for name in os.listdir(self.temp):
            if name.lower().startswith("~nsu"):
                shutil.rmtree(os.path.join(self.temp, name), ignore_errors=True)
        programs.drop_uninstall_entry()


# --- what one driver run saw -------------------------------------------------

# Wine's shell32 starts winemenubuilder.exe for every shortcut saved. The bench
# disables it; it is then still started, ends at once with this status
# (STATUS_DLL_NOT_FOUND), and is gone before the driver can read its image.
# Now and then it is gone even before the driver can read its status.
MENU_STUB = "winemenubuilder.exe (disabled)"
NOT_FOUND = 0xC0000135


def image(p, code):
    name = (p.get("image") or "").replace("/", "\\").split("\\")[-1].lower()
    if not name:
        return MENU_STUB if code in (NOT_FOUND, None) else "(image not read, status %s)" % code
    return name


class Run:
    """Times from one driver run, all in ms on the driver's clock."""

    def __init__(self, result, what):
        if result.timed_out or result.exit_code != 0:
            raise Unexpected("%s did not end normally: %r" % (what, result))
        self.result = result
        exits = {e["pid"]: e for e in result.events if e["kind"] == "exit"}
        self.procs = []
        for p in result.processes:
            if p["pid"] not in exits:
                raise Unexpected("%s: a process was never seen to end: %r" % (what, result))
            end = exits[p["pid"]]
            self.procs.append({"pid": p["pid"], "image": image(p, end.get("code")), "main": bool(p.get("main")),
                               "start": p["t"], "end": end["t"]})
        self.main = [p for p in self.procs if p["main"]][0]
        self.others = [p for p in self.procs if not p["main"]]

    def start(self):
        return self.main["start"]

    def whole(self):
        """From the start of the main process until the last process of the job ended."""
        return max(p["end"] for p in self.procs) - self.start()

    def life(self):
        return self.main["end"] - self.main["start"]

    def waited(self, besides=()):
        """Children that started and ended while the main process lived, except those named."""
        return [p for p in self.others if p["end"] <= self.main["end"] and p["image"] not in besides]

    def lifetimes(self, procs):
        return sum(p["end"] - p["start"] for p in procs)

    def covered(self, procs):
        """How long at least one of procs was running: their lifetimes added up, except that a
        process started by one of them while it ran is not counted twice."""
        total, reach = 0, None
        for p in sorted(procs, key=lambda p: p["start"]):
            if reach is None or p["start"] > reach:
                total += p["end"] - p["start"]
                reach = p["end"]
            elif p["end"] > reach:
                total += p["end"] - reach
                reach = p["end"]
        return total

    def of(self, name):
        return [p for p in self.others if p["image"] == name]

    def first_child_start(self):
        return min(p["start"] for p in self.others) - self.start()

    def boxes_open(self):
        return sum(b["closedT"] - b["shownT"] for b in self.result.boxes)


class Unexpected(RuntimeError):
    """A run that did not do what it should: its times would mean nothing."""


def check(cond, what, result=None):
    if not cond:
        boxes = "; boxes: %s" % " | ".join(b["text"].replace("\n", " ") for b in result.boxes) if result else ""
        raise Unexpected(what + boxes)


# --- the runs ----------------------------------------------------------------

def to_chrome(program, label, n):
    case = Case("%s-%s" % (label, n))
    case.put_chrome()
    r = Run(case.run(program), label)
    check(len(case.records("chrome")) == 1, "%s started the chrome.exe double once" % label, r.result)
    return {"toChrome": r.first_child_start()}


def install_ours(user, n):
    user.clean()
    case = Case("setup-%s" % n)
    case.put_chrome()
    r = Run(case.run(programs.SETUP_EXE, answers=["ok"], env=user.env), "setup.exe")
    check(len(r.result.boxes) == 1, "setup.exe showed one box", r.result)
    check(sorted(os.listdir(user.install_dir)) == sorted(CARRIED), "setup.exe wrote the three files")
    check(all(os.path.isfile(p) for p in user.links), "setup.exe made both shortcuts")
    check(len(case.records("chrome")) == 1, "the installed launcher started the chrome.exe double", r.result)
    kids = r.waited(besides=("varno tavik razazo.exe", "chrome.exe"))
    launcher = r.of("varno tavik razazo.exe")
    return {"whole": r.whole(), "life": r.life(), "kids": r.covered(kids),
            "kidNames": sorted(p["image"] for p in kids),
            "powershell": r.lifetimes([p for p in kids if p["image"] == "powershell.exe"]),
            "reg": r.lifetimes([p for p in kids if p["image"] == "reg.exe"]),
            "stubs": r.lifetimes([p for p in kids if p["image"] == MENU_STUB]),
            "box": r.boxes_open(), "own": r.life() - r.covered(kids),
            "ownLessBox": r.life() - r.covered(kids) - r.boxes_open(),
            "kidsShare": round(100 * r.covered(kids) / r.life()),
            "toLauncher": launcher[0]["start"] - r.start(), "after": r.whole() - r.life()}


def uninstall_ours(user, n):
    case = Case("uninstall-%s" % n)
    r = Run(case.run(os.path.join(user.install_dir, "Uninstall.exe"), answers=["yes", "ok"], env=user.env),
            "Uninstall.exe")
    check(len(r.result.boxes) == 2, "Uninstall.exe asked and said goodbye", r.result)
    check(user.leftovers() == [], "Uninstall.exe removed everything: %s" % user.leftovers())
    kids = r.waited()
    removal = r.of("powershell.exe")
    check(len(removal) == 1, "Uninstall.exe started the PowerShell removal once")
    return {"whole": r.whole(), "life": r.life(), "kids": r.covered(kids),
            "kidNames": sorted(p["image"] for p in kids), "box": r.boxes_open(),
            "own": r.life() - r.covered(kids), "ownLessBox": r.life() - r.covered(kids) - r.boxes_open(),
            "removal": r.lifetimes(removal),
            "after": r.whole() - r.life()}


def install_nsis(user, n):
    user.clean()
    case = Case("nsis-setup-%s" % n)
    case.put_chrome()
    r = Run(case.run(NSIS_LZMA, args=["/S"], env=user.env), "the NSIS installer")
    check(sorted(os.listdir(user.install_dir)) == sorted(CARRIED + ("uninst.exe",)),
          "the NSIS installer wrote the three files and its uninstaller")
    check(all(os.path.isfile(p) for p in user.links), "the NSIS installer made both shortcuts")
    check(len(case.records("chrome")) == 1, "the launcher started by NSIS started the chrome.exe double",
          r.result)
    kids = r.waited(besides=("varno tavik razazo.exe", "chrome.exe"))
    launcher = r.of("varno tavik razazo.exe")
    return {"whole": r.whole(), "life": r.life(), "kids": r.covered(kids),
            "kidNames": sorted(p["image"] for p in kids), "own": r.life() - r.covered(kids),
            "stubs": r.lifetimes([p for p in kids if p["image"] == MENU_STUB]),
            "toLauncher": launcher[0]["start"] - r.start(), "after": r.whole() - r.life()}


def uninstall_nsis(user, n):
    case = Case("nsis-uninstall-%s" % n)
    r = Run(case.run(user.install_dir_win + "\\uninst.exe", args=["/S"], env=user.env), "the NSIS uninstaller")
    check(user.leftovers() == [], "the NSIS uninstaller removed everything: %s" % user.leftovers())
    check(len(r.others) >= 1, "the NSIS uninstaller ran from its copy")
    copy = r.others
    return {"whole": r.whole(), "life": r.life(), "copy": r.lifetimes(copy),
            "copyNames": sorted(p["image"] for p in copy), "after": r.whole() - r.life()}


def check_entries(user):
    """Once, before the counted runs: both installers write the same seven values."""
    want = {"DisplayName": ("REG_SZ", "Varno Tavik Varere"), "DisplayVersion": ("REG_SZ", "1.0.1"),
            "Publisher": ("REG_SZ", "Varno Studios"),
            "DisplayIcon": ("REG_SZ", user.install_dir_win + "\\varno-tavik.ico"),
            "NoModify": ("REG_DWORD", 1), "NoRepair": ("REG_DWORD", 1)}
    probe = Case("entry")
    for label, install, uninstaller in (("setup.exe", install_ours, "Uninstall.exe"),
                                        ("the NSIS installer", install_nsis, "uninst.exe")):
        install(user, 0)
        values = programs.uninstall_entry(probe)["values"]
        expected = dict(want, UninstallString=("REG_SZ", '"%s\\%s"' % (user.install_dir_win, uninstaller)))
        check(values == expected, "%s wrote the uninstall entry: %r" % (label, values))
        (uninstall_ours if install is install_ours else uninstall_nsis)(user, 0)
        check(not programs.uninstall_entry(probe)["exists"], "the uninstaller of %s removed the entry" % label)


REPEATS = 3  # rounds that may be run again after a run went wrong, before the bench gives up


def one_round(user, n):
    got = {
        "launcher": to_chrome(programs.LAUNCHER_EXE, "launcher", n),
        "floor": to_chrome(FLOOR_EXE, "floor", n),
        "setup": install_ours(user, n),
    }
    got["uninstall"] = uninstall_ours(user, n)
    got["nsisSetup"] = install_nsis(user, n)
    got["nsisUninstall"] = uninstall_nsis(user, n)
    return got


def rounds(user):
    """One warm-up round, then RUNS rounds with ours and theirs alternating. A round in which a
    run went wrong is dropped whole and run again, and the reason kept for the document."""
    runs = {k: [] for k in ("launcher", "floor", "setup", "nsisSetup", "uninstall", "nsisUninstall")}
    dropped = []
    n = 0
    while n <= RUNS:
        try:
            got = one_round(user, "%d-%d" % (n, len(dropped)))
        except Unexpected as e:
            dropped.append(str(e))
            print("round %d dropped and run again: %s" % (n, e), flush=True)
            if len(dropped) > REPEATS:
                raise
            user.clean()
            continue
        if n == 0:
            print("warm-up round done", flush=True)
        else:
            for k, v in got.items():
                runs[k].append(v)
            print("round %d of %d done" % (n, RUNS), flush=True)
        n += 1
    user.clean()
    return runs, dropped


# --- the document ------------------------------------------------------------

def git(*args):
    return subprocess.run(["git", "-C", SOURCE] + list(args), capture_output=True, text=True).stdout.strip()


def commit():
    head = git("rev-parse", "--short", "HEAD")
    dirty = [line for line in git("status", "--porcelain").splitlines() if not line.endswith("docs/performance.md")]
    return head + (" + uncommitted changes" if dirty else "")


def processor():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def budgets():
    """The size budgets the build enforces, by name: LAUNCHER, UNINSTALLER, SETUP_OWN, ICON."""
    out = {}
    with open(BUDGETS) as f:
        for line in f:
            if line.startswith("set(VARNO_BUDGET_"):
                name, value = line[len("set(VARNO_BUDGET_"):].split(")")[0].split()
                out[name] = int(value)
    return out


def tool_version(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.strip().splitlines()[0]
    except (OSError, IndexError):
        return "unknown"


def size(path):
    return os.path.getsize(path)


def med(values):
    m = statistics.median(values)
    return int(m) if m == int(m) else m


def cell(values):
    return "%s (%s–%s)" % (med(values), min(values), max(values))


def col(runs, key):
    return [r[key] for r in runs]


def ratio(a, b):
    return "%.2f" % (a / b) if b else "—"


def names(runs, key):
    """How many of each the runs had, e.g. "powershell.exe ×2, reg.exe ×7" ("×1–2" where runs differed)."""
    every = sorted({name for r in runs for name in r[key]})
    parts = []
    for name in every:
        counts = [r[key].count(name) for r in runs]
        lo, hi = min(counts), max(counts)
        parts.append("%s ×%s" % (name, lo if lo == hi else "%d–%d" % (lo, hi)))
    return ", ".join(parts) or "none"


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def document(runs, sizes, load, dropped):
    s = sizes
    own = s["setup"] - s["launcher"] - s["uninstaller"] - s["icon"]
    nsis_own = s["nsisStore"] - s["launcher"] - s["uninstaller"] - s["icon"]
    L, F = col(runs["launcher"], "toChrome"), col(runs["floor"], "toChrome")
    S, NS = runs["setup"], runs["nsisSetup"]
    U, NU = runs["uninstall"], runs["nsisUninstall"]

    def m(rs, k):
        return med(col(rs, k))

    def row(label, ours, theirs, key_ours, key_theirs=None, with_ratio=True):
        a = cell(col(ours, key_ours)) if ours else ""
        b = cell(col(theirs, key_theirs or key_ours)) if theirs else ""
        r = ratio(m(theirs, key_theirs or key_ours), m(ours, key_ours)) if ours and theirs and with_ratio else ""
        return "| %s | %s | %s | %s |" % (label, a, b, r)

    out = []
    w = out.append
    w("# Performance")
    w("")
    w("Written by `./bench.sh` from what it measured on this machine in one run. Another run, or another "
      "machine, gives other figures. The benchmark measures only: it checks no figure against a target.")
    w("")
    w("| | |")
    w("|---|---|")
    w("| date | %s |" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"))
    w("| processor | %s (%d logical processors) |" % (processor(), os.cpu_count() or 0))
    w("| load average (1, 5, 15 min) | %s before the timed runs, %s after |" % load)
    w("| commit | %s |" % commit())
    w("| Wine | %s, a 64-bit prefix of the bench's own, an Xvfb display, one wineserver kept running |"
      % tool_version(["wine", "--version"]))
    w("| NSIS | makensis %s, amd64-unicode stubs |" % tool_version(["makensis", "-VERSION"]))
    w("| timed runs | %d of each program, after one warm-up round that is not counted; %s |" % (
        RUNS, "no round was dropped" if not dropped else
        "%d round%s dropped and run again (below)" % (len(dropped), "" if len(dropped) == 1 else "s")))
    w("")
    w("## Sizes")
    w("")
    b = budgets()
    w("In bytes, as built by `./build.sh`. The budget is the most the build allows (`tools/budgets.cmake`): "
      "a figure above it fails the build.")
    w("")
    w("| file | bytes | budget |")
    w("|---|---:|---:|")
    w("| `Varno Tavik Razazo.exe`, the launcher | %d | %d |" % (s["launcher"], b["LAUNCHER"]))
    w("| `Uninstall.exe` | %d | %d |" % (s["uninstaller"], b["UNINSTALLER"]))
    w("| `varno-tavik.ico`, the icon (carried as it is) | %d | %d |" % (s["icon"], b["ICON"]))
    w("| `setup.exe`, which carries the three above, stored uncompressed | %d | |" % s["setup"])
    w("| the setup's own part: `setup.exe` less the three carried files | %d | %d |" % (own, b["SETUP_OWN"]))
    w("")
    w("### Against the same installer built with NSIS")
    w("")
    w("`bench/varno.nsi` (described at the end) carries the same three files and does the same per-user steps. "
      "NSIS ÷ ours is the NSIS size divided by ours.")
    w("")
    w("| installer | bytes | NSIS ÷ ours |")
    w("|---|---:|---:|")
    w("| ours, `setup.exe` | %d | |" % s["setup"])
    w("| NSIS with `SetCompressor /SOLID lzma` | %d | %s |" % (s["nsisLzma"], ratio(s["nsisLzma"], s["setup"])))
    w("| NSIS with `SetCompress off` | %d | %s |" % (s["nsisStore"], ratio(s["nsisStore"], s["setup"])))
    w("| the installer's own part: ours against NSIS with `SetCompress off` less the three files "
      "(its stub, its script and its uninstaller's data) | %d against %d | %s |"
      % (own, nsis_own, ratio(nsis_own, own)))
    w("")
    w("## Times under Wine")
    w("")
    w("In milliseconds. Each cell is the median of %d runs, followed by the smallest and the largest: "
      "median (min–max). A program and the one it is compared with were run in turn (ours, theirs, ours, "
      "theirs, …), and each ratio is of the two medians. The test driver (`tests/driver`) starts the program in "
      "a job, records when each process of the job was seen to start and to end (from the job's completion "
      "port, and a look every 15 ms), and answers each message box as soon as it has read it. Every time is "
      "counted from the moment the driver had created the program's process. Each figure's median is taken on "
      "its own, so medians in one column need not add up." % RUNS)
    w("")
    w("### The launcher, until Chrome runs")
    w("")
    w("From the start of the program until the chrome.exe double (`tests/doubles/chrome.cpp`, placed in "
      "`%PROGRAMFILES%\\Google\\Chrome\\Application`) was seen running. The floor, `bench/floor.cpp`, is a "
      "kernel32-only program without a C runtime that does nothing but start the same double and end: the "
      "least any program can do here to get from its own start to the double running.")
    w("")
    w("| program | ms |")
    w("|---|---:|")
    w("| `Varno Tavik Razazo.exe`: finds Chrome, makes its profile folder, builds the command line, starts it "
      "| %s |" % cell(L))
    w("| the floor, `floor.exe` (%d bytes) | %s |" % (s["floor"], cell(F)))
    w("| launcher ÷ floor | %s |" % ratio(med(L), med(F)))
    w("")
    if max(min(L), min(F)) <= min(max(L), max(F)):
        w("The ranges of the two overlap: on this run the difference between the medians lies within the "
          "spread of the runs.")
        w("")
    w("### A complete install")
    w("")
    w("Ours: `setup.exe`, its completion box answered at once. NSIS: the LZMA installer above, silent "
      "(`/S`, which skips its completion box). Both install into the Wine user's own folders and start the "
      "installed launcher, which starts the chrome.exe double (found under the run's own `PROGRAMFILES`); ours "
      "finds the PowerShell double first on `PATH` and Wine's own `reg.exe` in system32. The whole install "
      "lasts until the last process of the job, the launcher and the double included, has ended. The "
      "installer's children are the processes that started and ended while it ran, the launcher and the "
      "double aside; the time they ran is counted once where they overlap.")
    w("")
    w("| | ours | NSIS | NSIS ÷ ours |")
    w("|---|---:|---:|---:|")
    w(row("whole install", S, NS, "whole"))
    w(row("start until the installed launcher was started", S, NS, "toLauncher"))
    w(row("the installer's lifetime", S, NS, "life"))
    w(row("the time its children ran", S, NS, "kids", with_ratio=False))
    w(row("the installer's own time: its lifetime less its children's time", S, NS, "own"))
    w(row("the same, less the time ours showed its completion box (NSIS, silent, shows none)", S, NS,
          "ownLessBox", "own"))
    w(row("after the installer had ended: the launcher and the double", S, NS, "after", with_ratio=False))
    w("")
    w("What ours spends its time on: its children were %s. Medians: the two PowerShell runs "
      "(the shortcuts) lasted %s ms together and the seven `reg.exe` runs (the seven values of the uninstall "
      "entry) %s ms together; the disabled menu builder, which Wine starts for each shortcut saved, ran inside "
      "the PowerShell double's time. The children ran %s ms; their share of the setup's lifetime, taken run "
      "by run, was %s%% (%s–%s%%), the lifetime itself %s ms. Its "
      "completion box stood open %s ms, from when the driver first saw it until it was gone (the driver reads "
      "it and saves a picture of it before it answers). Its own time "
      "less the box, %s ms, is the setup's own work: making the folders, writing the three files, building "
      "the command lines, showing the box and starting the launcher." % (
          names(S, "kidNames"), m(S, "powershell"), m(S, "reg"), m(S, "kids"), m(S, "kidsShare"),
          min(col(S, "kidsShare")), max(col(S, "kidsShare")), m(S, "life"), m(S, "box"), m(S, "ownLessBox")))
    w("")
    w("What NSIS spends its time on: its only children were %s, %s ms together; it unpacks the files, saves "
      "the shortcuts through the shell's link object and writes the registry values inside its own process, "
      "so its own time is %s ms of its lifetime of %s ms (medians)." % (
          names(NS, "kidNames"), m(NS, "stubs"), m(NS, "own"), m(NS, "life")))
    w("")
    w("### A complete uninstall")
    w("")
    w("Ours: the installed `Uninstall.exe`, its question answered Yes and its farewell OK at once. It deletes "
      "the two shortcuts itself, runs `reg.exe` to delete the uninstall entry, shows the farewell and starts "
      "the PowerShell double, which removes the install folder and the launcher's data folder after a pause of "
      "900 ms that its script has by design (`Uninstall.exe` lies in that folder and must have ended first). "
      "NSIS: the installed `uninst.exe /S`. An NSIS uninstaller copies itself to the temporary folder, starts "
      "the copy and ends; the copy removes the same things. Both are timed until the last process of the job "
      "has ended.")
    w("")
    w("| | ours | NSIS | NSIS ÷ ours |")
    w("|---|---:|---:|---:|")
    w(row("whole uninstall", U, NU, "whole"))
    w(row("the uninstaller's lifetime (NSIS: the first process, which starts the copy)", U, NU, "life",
          with_ratio=False))
    w(row("ours: its two boxes open, question and farewell", U, None, "box"))
    w(row("ours: the time its children ran (%s)" % names(U, "kidNames"), U, None, "kids"))
    w(row("ours: its own time: lifetime less its children and the boxes", U, None, "ownLessBox"))
    w("| what runs after it: ours the PowerShell removal, of which 900 ms the pause; NSIS the copy (%s) "
      "| %s | %s | |" % (names(NU, "copyNames"), cell(col(U, "removal")), cell(col(NU, "copy"))))
    w("")
    w("Ours less the 900 ms pause: %s ms, against %s ms for NSIS (medians)." % (m(U, "whole") - 900,
                                                                             m(NU, "whole")))
    w("")
    w("## The NSIS installer")
    w("")
    w("`bench/varno.nsi`, built with `Unicode true`, `Target amd64-unicode` and `RequestExecutionLevel user`: "
      "the three files into `$LOCALAPPDATA\\Programs\\Varno Tavik Razazo`; a desktop and a Start-menu shortcut "
      "(`CreateShortCut`: target the launcher, working folder the install folder, icon the `.ico` at index 0, "
      "description \"Varno Tavik Varere\"); the seven values under "
      "`HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo` (DisplayName, "
      "DisplayVersion, Publisher, DisplayIcon, UninstallString the quoted path of its uninstaller, NoModify and "
      "NoRepair as DWORD 1); the completion box; `Exec` of the launcher. NSIS writes an uninstaller of its "
      "own, `uninst.exe`, beside the three files. It asks (Yes/No), then removes both shortcuts, the key, the "
      "install folder and `$LOCALAPPDATA\\Varno Tavik Razazo`.")
    w("")
    w("Before the warm-up round the bench installed and uninstalled once with each and saw both installers "
      "write the same seven values and both uninstallers remove them; in every run it saw the files and both "
      "shortcuts in place after an install and nothing left after an uninstall. A run that was not so would "
      "have stopped the bench.")
    w("")
    w("## Conditions")
    w("")
    w("- The bench has a Wine prefix of its own in `build/bench/e2e`, with `HOME` pointed inside it, the Wine "
      "user's folders made real folders (Wine links Desktop and the like to the Unix home) and "
      "`winemenubuilder.exe` disabled. Wine starts it for each shortcut saved, to make Linux menu entries, work "
      "that no installer does on Windows; disabled, it is still started and ends at once.")
    w("- Debian's NSIS ships amd64 stubs, so the NSIS installer is a 64-bit program like ours and runs on this "
      "Wine, which has no 32-bit part (`wine32`).")
    w("- The driver cannot read the image of the disabled menu builder, which ends at once: a child without "
      "an image that ended with status 0xC0000135, or whose status was gone too, is counted as it.")
    w("- These are times under Wine, not under Windows.")
    for reason in dropped:
        w("- A round was dropped whole and run again, since one of its runs went wrong: %s." % reason)
    w("- A load average above the number of processors means that other work ran beside the bench; it "
      "lengthens the times and widens the min–max ranges.")
    w("")
    return "\n".join(out)


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sizes = {"launcher": size(programs.LAUNCHER_EXE), "uninstaller": size(programs.UNINSTALLER_EXE), "icon": size(ICON),
             "setup": size(programs.SETUP_EXE), "nsisLzma": size(NSIS_LZMA), "nsisStore": size(NSIS_STORE),
             "floor": size(FLOOR_EXE)}
    for old in (CASES, programs.SHOTS):
        shutil.rmtree(old, ignore_errors=True)
    wine_session.up()
    try:
        user = User()
        user.own_folders()
        wine_session.reg(["add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "winemenubuilder.exe", "/t", "REG_SZ",
                   "/d", "", "/f"])
        user.clean()
        check_entries(user)
        before = loadavg()
        runs, dropped = rounds(user)
        load = (before, loadavg())
    finally:
        wine_session.down()
    with open(os.path.join(OUT, "runs.json"), "w") as f:
        json.dump({"sizes": sizes, "runs": runs, "dropped": dropped}, f, indent=1)
    os.makedirs(os.path.dirname(DOC), exist_ok=True)
    with open(DOC, "w", encoding="utf-8") as f:
        f.write(document(runs, sizes, load, dropped))
    print("wrote " + os.path.relpath(DOC, SOURCE))


if __name__ == "__main__":
    main()
