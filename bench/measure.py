"""The benchmark's timed runs under Wine: the launcher against the floor, and a whole install
and uninstall by ours against the install and uninstall floors and against NSIS's, each run
checked for having done its job and measured into records. run.py puts tests/e2e on the path and
brings the Wine session up first."""

import ntpath
import os
import shutil
from dataclasses import dataclass
from typing import Tuple

import floors
import oracle
import programs
from records import Install, Launch, Measured, Round, Sizes, Uninstall
from testcase import Case, console
from timeline import MENU_STUB, Timeline, Unexpected, check, covered, lifetimes
import wine_session
from wine_session import PREFIX, winpath

RUNS = int(os.environ.get("BENCH_RUNS", "11"))
# How often the driver looks at the job and the boxes: a box is seen at most this late, and that
# time counts as the program's. The tests' default, 50 ms, spares the processor instead.
TICK_MS = 15
REPEATS = 3  # rounds that may be run again after a run went wrong, before the bench gives up
LAUNCHER = oracle.LAUNCHER.lower()  # as the timeline names processes


class User(oracle.Locations):
    """The prefix user's folders and the locations in them, in Unix form, and under `windows` in
    Windows form. The installs run there, as on Windows, where LOCALAPPDATA, APPDATA and
    USERPROFILE name the same folders the shell knows: NSIS asks the shell, our setup reads the
    variables, and both then write to the same places."""

    def __init__(self):
        users = os.path.join(PREFIX, "drive_c", "users")
        self.name = [u for u in sorted(os.listdir(users)) if u != "Public"][0]
        self.root = os.path.join(users, self.name)
        super().__init__(os.path.join(self.root, "AppData", "Local"), os.path.join(self.root, "AppData", "Roaming"),
                         self.root)
        win = "C:\\users\\" + self.name
        self.windows = oracle.Locations(win + "\\AppData\\Local", win + "\\AppData\\Roaming", win, join=ntpath.join)
        self.env = {"USERPROFILE": self.windows.profile, "LOCALAPPDATA": self.windows.local,
                    "APPDATA": self.windows.roaming}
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


# The cases the install and uninstall floors always run in: the paths in the case that they
# use (the PowerShell double on its PATH) are compiled into them.
FLOOR_SETUP_CASE = "floor-setup"
FLOOR_UNINSTALL_CASE = "floor-uninstall"


@dataclass(frozen=True)
class Installer:
    """One of the installers compared, how it is run, and what a good install by it leaves."""
    label: str
    case: str  # what its cases' names start with, or the name of its one case
    program: str
    args: Tuple[str, ...]
    answers: Tuple[str, ...]
    boxes: int  # the boxes its install shows
    uninstaller: str  # its uninstaller's name in the install folder
    one_case: bool = False  # the same case every run

    def files(self):
        """What it writes to the install folder."""
        return sorted(set(oracle.CARRIED) | {self.uninstaller})

    def new_case(self, n):
        return Case(self.case if self.one_case else "%s-%s" % (self.case, n))


def installers(out, floor_setup):
    """Ours, its completion box answered; the install floor, the same; NSIS's LZMA build, silent
    (`/S` skips its box)."""
    return (Installer("setup.exe", "setup", programs.SETUP_EXE, (), ("ok",), 1, oracle.UNINSTALLER),
            Installer("the install floor", FLOOR_SETUP_CASE, floor_setup, (), ("ok",), 1, oracle.UNINSTALLER,
                      one_case=True),
            Installer("the NSIS installer", "nsis-setup", os.path.join(out, "nsis-lzma.exe"), ("/S",), (), 0,
                      "uninst.exe"))


def boxes(r):
    """What the boxes of a run showed: caption, text, icon and buttons of each."""
    return [(b["caption"], b["text"], b["icon"], [x["text"].replace("&", "") for x in b["buttons"]])
            for b in r.result.boxes]


def doubled(case, name):
    """What each run of a double in case received, as far as it does not depend on the case: the
    argument vector, the command line, the console, the standard handles, the current folder (the
    case's own when inherited)."""
    inherited = winpath(case.cwd)
    return [(x["argv"], x["commandLine"], console(x), x["stdio"],
             "(inherited)" if x["cwd"].rstrip("\\") == inherited else x["cwd"]) for x in case.records(name)]


def job(r, case, kids):
    """What a run of ours or of a floor did, for the two to be held against each other: its boxes,
    its children by name (Wine's disabled menu builder aside), and what the PowerShell double received."""
    return {"boxes": boxes(r), "children": sorted(p.image for p in kids if p.image != MENU_STUB),
            "powershell": doubled(case, "powershell")}


def same_job(ours, floor_run):
    """The record of floor_run, a floor's (record, job), once its job is the same as ours."""
    floor = floor_run[1]
    check(floor == ours, "the floor did the same job as ours, but its %s differed"
          % ", ".join(k for k in ours if floor[k] != ours[k]))
    return floor_run[0]


def to_chrome(program, label, n):
    case = Case("%s-%s" % (label, n))
    case.put_chrome()
    r = Timeline(case.run(program, tick_ms=TICK_MS), label)
    check(len(case.records("chrome")) == 1, "%s started the chrome.exe double once" % label, r.result)
    return Launch(to_chrome=r.first_child_start())


def install(installer, user, n):
    """The Install record of one run of installer, and its job."""
    user.clean()
    case = installer.new_case(n)
    case.put_chrome()
    r = Timeline(case.run(installer.program, args=installer.args, answers=installer.answers, env=user.env,
                          tick_ms=TICK_MS),
                 installer.label)
    check(len(r.result.boxes) == installer.boxes, "%s showed %d boxes" % (installer.label, installer.boxes),
          r.result)
    check(sorted(os.listdir(user.install_dir)) == installer.files(),
          "%s wrote %s" % (installer.label, ", ".join(installer.files())))
    check(all(read(os.path.join(user.install_dir, name)) == read(built) for name, built in programs.CARRIED.items()),
          "%s wrote the three files as built" % installer.label)
    check(all(os.path.isfile(p) for p in user.links), "%s made both shortcuts" % installer.label)
    check(len(case.records("chrome")) == 1, "the launcher started by %s started the chrome.exe double"
          % installer.label, r.result)
    check(len(r.of(LAUNCHER)) == 1, "%s started the launcher once" % installer.label)
    kids = r.waited(besides=(LAUNCHER, oracle.CHROME))
    return Install(whole=r.whole(), life=r.life(), to_launcher=r.of(LAUNCHER)[0].start - r.start(),
                   kids=covered(kids), kid_names=sorted(p.image for p in kids),
                   powershell=lifetimes([p for p in kids if p.image == oracle.POWERSHELL]),
                   reg=lifetimes([p for p in kids if p.image == oracle.REG]),
                   stubs=lifetimes([p for p in kids if p.image == MENU_STUB]), box=r.boxes_open()), job(r, case, kids)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def uninstall_record(r, finish):
    """The uninstall record of r, with finish the processes that ran on after it to finish the removal."""
    kids = r.waited()
    return Uninstall(whole=r.whole(), life=r.life(), box=r.boxes_open(), kids=covered(kids),
                     kid_names=sorted(p.image for p in kids), finish=lifetimes(finish),
                     finish_names=sorted(p.image for p in finish))


def uninstall_like_ours(user, case, program, label):
    """The Uninstall record of one run of ours or of the uninstall floor, and its job."""
    r = Timeline(case.run(program, answers=["yes", "ok"], env=user.env, tick_ms=TICK_MS), label)
    check(len(r.result.boxes) == 2, "%s asked and said goodbye" % label, r.result)
    check(user.leftovers() == [], "%s removed everything: %s" % (label, user.leftovers()))
    removal = r.of(oracle.POWERSHELL)
    check(len(removal) == 1, "%s started the PowerShell removal once" % label)
    return uninstall_record(r, removal), job(r, case, r.waited())


def uninstall_ours(user, n):
    return uninstall_like_ours(user, Case("uninstall-%s" % n), user.uninstaller, oracle.UNINSTALLER)


def uninstall_floor(program):
    """The uninstall of the floor at program, run as uninstall_ours is."""
    def uninstall(user, n):
        return uninstall_like_ours(user, Case(FLOOR_UNINSTALL_CASE), program, "the uninstall floor")
    return uninstall


def uninstall_nsis(user, n):
    """An NSIS uninstaller copies itself to the temporary folder, starts the copy and ends; the copy removes."""
    case = Case("nsis-uninstall-%s" % n)
    r = Timeline(case.run(user.windows.install_dir + "\\uninst.exe", args=["/S"], env=user.env, tick_ms=TICK_MS),
                 "the NSIS uninstaller")
    check(user.leftovers() == [], "the NSIS uninstaller removed everything: %s" % user.leftovers())
    check(len(r.others) >= 1, "the NSIS uninstaller ran from its copy")
    return uninstall_record(r, r.others), None


def check_entries(user, pairs):
    """Once, before the counted runs: every installer writes the same values, each naming its own
    uninstaller, and the uninstaller after it removes them. pairs: (installer, its uninstall)."""
    probe = Case("entry")
    for installer, uninstall in pairs:
        install(installer, user, 0)
        values = programs.uninstall_entry(probe)["values"]
        expected = oracle.uninstall_values(user.windows.install_dir, installer.uninstaller)
        check(values == expected, "%s wrote the uninstall entry: %r" % (installer.label, values))
        uninstall(user, 0)
        check(not programs.uninstall_entry(probe)["exists"],
              "the uninstaller of %s removed the entry" % installer.label)


def one_round(user, pairs, launch_floor, n):
    """One run of each program, ours first and then what it is held against. pairs: (installer,
    its uninstall) for ours, the floors and NSIS."""
    (ours, uninstall), (floor, floor_uninstall), (nsis, nsis_uninstall) = pairs
    launcher = to_chrome(programs.LAUNCHER_EXE, "launcher", n)
    floor_launch = to_chrome(launch_floor, "floor", n)
    setup, setup_job = install(ours, user, n)
    removal, removal_job = uninstall(user, n)
    floor_setup = same_job(setup_job, install(floor, user, n))
    floor_removal = same_job(removal_job, floor_uninstall(user, n))
    nsis_setup, _ = install(nsis, user, n)
    nsis_removal, _ = nsis_uninstall(user, n)
    return Round(launcher=launcher, floor=floor_launch, setup=setup, uninstall=removal, floor_setup=floor_setup,
                 floor_uninstall=floor_removal, nsis_setup=nsis_setup, nsis_uninstall=nsis_removal)


def sizes(out, launch_floor, floor_setup, floor_uninstall):
    size = os.path.getsize
    return Sizes(launcher=size(programs.LAUNCHER_EXE), uninstaller=size(programs.UNINSTALLER_EXE),
                 icon=size(programs.ICON_FILE), setup=size(programs.SETUP_EXE),
                 nsis_lzma=size(os.path.join(out, "nsis-lzma.exe")),
                 nsis_store=size(os.path.join(out, "nsis-store.exe")), floor=size(launch_floor),
                 floor_setup=size(floor_setup), floor_uninstall=size(floor_uninstall))


def loadavg():
    """The load average over 1, 5 and 15 minutes."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def measure(out):
    """The whole benchmark's runs, with the Wine session up: the floors built, the entries checked
    once, one warm-up round, then RUNS rounds with ours and theirs alternating. A round in which a
    run went wrong is dropped whole and run again, and the reason kept for the page. out holds what
    bench.sh built there, the NSIS installers; the floors are built into the windows build."""
    user = User()
    user.own_folders()
    wine_session.reg(["add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "winemenubuilder.exe", "/t", "REG_SZ",
                      "/d", "", "/f"])
    user.clean()
    launch_floor = floors.build_launch_floor()
    floor_setup, floor_uninstall = floors.build_job_floors(user.windows, Case(FLOOR_SETUP_CASE),
                                                           Case(FLOOR_UNINSTALL_CASE))
    ours, floor, nsis = installers(out, floor_setup)
    pairs = ((ours, uninstall_ours), (floor, uninstall_floor(floor_uninstall)), (nsis, uninstall_nsis))
    check_entries(user, pairs)
    measured = Measured(sizes=sizes(out, launch_floor, floor_setup, floor_uninstall), load_before=loadavg())
    n = 0
    while n <= RUNS:
        try:
            got = one_round(user, pairs, launch_floor, "%d-%d" % (n, len(measured.dropped)))
        except Unexpected as e:
            measured.dropped.append(str(e))
            print("round %d dropped and run again: %s" % (n, e), flush=True)
            if len(measured.dropped) > REPEATS:
                raise
            user.clean()
            continue
        if n == 0:
            print("warm-up round done", flush=True)
        else:
            measured.rounds.append(got)
            print("round %d of %d done" % (n, RUNS), flush=True)
        n += 1
    user.clean()
    measured.load_after = loadavg()
    return measured
