"""The Wine session the end-to-end tests and the benchmark run in: one Xvfb display and one
wineserver for the whole run on a private Wine prefix under the build tree, and the `wine` and
`reg` commands run in it.

A run may have several sessions side by side, its lanes, each with a display, a prefix, a registry
and folders of its own, so that tests in different lanes never see each other's boxes, windows or
uninstall entry. VARNO_WINE_LANE picks the lane a process works in (0, the default, is the work
folder itself; lane N lies in its lane-N folder).

    python3 wine_session.py lanes FILE   write CTest's resource file FILE: one "wine" resource per lane,
                                         as many lanes as VARNO_WINE_LANES says, else two for each
                                         processor this process may run on, eight at most
    python3 wine_session.py up [LANES|FILE]
                                         start LANES sessions (default 1), or as many as the resource
                                         file FILE holds, side by side: Xvfb, the prefix created,
                                         copied or reused, wineserver, a warm-up
    python3 wine_session.py down         stop exactly the processes that `up` started, in every lane;
                                         fails, saying why, when a lane did not keep its wineserver
                                         and its desktop process from `up` to here

Each lane's state is its own for the whole run: one wineserver, the one `up` started, and one
desktop process, started here with the lane's display and held open by a process of ours. A test
takes away the display or user32.dll for the processes it starts, never for the lane: without the
desktop held, Wine ends it once no process uses it, and the next process to need one starts it
again with its own environment; one without a display left every later run of the lane without
boxes. `lane_problems` tells what of that no longer holds, after each test and at `down`.
"""

import ctypes
import fcntl
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

# Debian's wine64 runs without Wine's preloader, which would hold the address ranges Wine needs
# before anything else lands there. The kernel puts the loader's heap at random within 1 GiB above
# it (0x7d000000), and some starts in a thousand find it on 0x7ff00000-0x7fff0000, where Wine maps
# the shared user data: that process ends at once with status 1, its error unseen under
# WINEDEBUG=-all. The driver then leaves no result and no word; a program it runs sees
# CreateProcess fail with ERROR_INTERNAL_ERROR. Without randomization the heap starts just after
# the loader, 47 MiB below; every wine command started from here, and all Wine starts from those,
# inherits that. Where the call is refused (some container profiles), things stay as they were.
ADDR_NO_RANDOMIZE = 0x0040000


def _fixed_address_space():
    libc = ctypes.CDLL(None, use_errno=True)
    current = libc.personality(0xFFFFFFFF)
    if current != -1 and not current & ADDR_NO_RANDOMIZE:
        libc.personality(current | ADDR_NO_RANDOMIZE)


_fixed_address_space()

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BASE = os.environ.get("VARNO_E2E_WORK", os.path.join(SOURCE, "build", "native", "e2e"))


def lane_work(lane):
    return BASE if lane == 0 else os.path.join(BASE, "lane-%d" % lane)


LANE = int(os.environ.get("VARNO_WINE_LANE", "0"))
WORK = lane_work(LANE)
PREFIX = os.path.join(WORK, "prefix")
STATE = os.path.join(WORK, "session.json")
# What the lane's wineserver writes: the reason when it ends too soon.
SERVER_LOG = os.path.join(WORK, "wineserver.log")
WIN_BIN = os.environ.get("VARNO_WINDOWS_BIN", os.path.join(SOURCE, "build", "windows", "bin"))
TESTTOOL_EXE = os.path.join(WIN_BIN, "testtool.exe")

# Generous bounds: Wine is slow to start cold and the machine may be shared.
STEP_SECONDS = 60

# No Mono or Gecko install dialogs, and no Linux menu entries: for every shortcut saved Wine starts
# winemenubuilder.exe, which writes them into the Unix home, work no installer does on Windows. A
# loaded machine can keep it (a process of the run's job) from running for seconds, so that the
# program that saved the shortcut, and the run, wait on what is not the product's; disabled, it
# ends at once. A test that overrides more DLLs adds to these.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def wine_env(display=None):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": PREFIX,
        "WINEARCH": "win64",
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": DLL_OVERRIDES,
        # Wine reads command lines and paths from the Unix side in the locale's charset.
        "LC_ALL": "C.UTF-8",
    })
    if display is None and os.path.exists(STATE):
        with open(STATE) as f:
            display = json.load(f)["display"]
    if display:
        env["DISPLAY"] = display
    return env


def winpath(path):
    """The Windows form of a Unix path, through Wine's Z: drive."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unix_side(unix_env=None):
    """wine_env() with unix_env applied: a value of None removes the variable."""
    env = wine_env()
    for k, v in (unix_env or {}).items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


def wine(args, timeout=STEP_SECONDS, unix_env=None, **kw):
    return subprocess.run(["wine"] + args, env=unix_side(unix_env), timeout=timeout,
                          stdin=subprocess.DEVNULL, **kw)


def reg(args, timeout=STEP_SECONDS):
    # Never a pipe: Wine's background services inherit it and keep it open.
    return wine(["reg"] + args, timeout=timeout, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_xvfb():
    """Xvfb on a display it picks itself: a free number chosen here could be taken by another
    server (another lane, another user's run) before ours binds it. Returns (process, display)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    # Xvfb writes the number once it accepts connections; EOF means it died.
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number.isdigit():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


def started(pid):
    """When process pid started (clock ticks after boot), which tells it from a later process
    given the same id; None when there is none, or only its exit status is left."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return None if fields[0] in ("Z", "X") else int(fields[19])


def lane_processes(prefix=PREFIX):
    """{pid: argv} of every process working on prefix: the wineserver and every Wine process."""
    want = b"WINEPREFIX=" + os.fsencode(prefix)
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if want not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % name, "rb") as f:
                argv = [a.decode(errors="replace") for a in f.read().split(b"\0")[:-1]]
        except OSError:  # gone meanwhile, or not ours
            continue
        if argv and started(int(name)) is not None:
            found[int(name)] = argv
    return found


def image(argv):
    """The file name of a process's program, in lower case: wineserver64, explorer.exe."""
    return argv[0].replace("\\", "/").rsplit("/", 1)[-1].lower()


def server_dir(prefix=PREFIX):
    """The folder where the clients of prefix look for its wineserver's lock and socket, or None.
    Debian's Wine gives each server a private folder under TMPDIR and keeps its name in the
    prefix; a client with another TMPDIR finds no server there and starts one of its own."""
    try:
        with open(os.path.join(prefix, "wineserver")) as f:
            name = f.read().strip()
    except FileNotFoundError:
        return None
    st = os.stat(prefix)
    return os.path.join(os.environ.get("TMPDIR") or "/tmp", name, "server-%x-%x" % (st.st_dev, st.st_ino))


def lock_owner(directory):
    """The process holding a wineserver's lock in directory, or None: the one server that serves it."""
    flock = "hhqqi4x"  # struct flock on Linux x86-64
    try:
        fd = os.open(os.path.join(directory, "lock"), os.O_RDONLY)
    except OSError:
        return None
    try:
        got = fcntl.fcntl(fd, fcntl.F_GETLK, struct.pack(flock, fcntl.F_WRLCK, os.SEEK_SET, 0, 1, 0))
    finally:
        os.close(fd)
    kind, _, _, _, pid = struct.unpack(flock, got)
    return None if kind == fcntl.F_UNLCK else pid


def start_server(env, prefix=PREFIX, log_path=SERVER_LOG):
    """The lane's wineserver (its Popen), persistent, and its folder, once it serves the prefix.
    Started before any Wine process of the lane, so that none starts a server of its own first:
    Debian's wine starts its servers with -p0, which end as soon as their last process does, and
    a `wineserver -p` that finds one already serving exits at once (status 2)."""
    with open(log_path, "ab") as log:
        # A session of its own: no signal for the test run's process group reaches it.
        server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=log, start_new_session=True)
    deadline = time.monotonic() + STEP_SECONDS
    while True:
        directory = server_dir(prefix)
        if directory and lock_owner(directory) == server.pid and os.path.exists(os.path.join(directory, "socket")):
            return server, directory
        if server.poll() is not None:
            raise RuntimeError("wineserver -p ended (status %d) before it served %s; its output is in %s"
                               % (server.returncode, prefix, log_path))
        if time.monotonic() > deadline:
            server.kill()
            raise RuntimeError("wineserver -p did not serve %s within %d s" % (prefix, STEP_SECONDS))
        time.sleep(0.02)


def desktops(processes):
    """The pids of the desktop processes among processes."""
    return sorted(p for p, argv in processes.items() if image(argv) == "explorer.exe" and "/desktop" in argv[1:])


def hold_desktop(env, display):
    """Starts the process that holds the lane's desktop open, and returns it with the desktop
    process it had Wine start, after checking that one has the lane's display."""
    marker = os.path.join(WORK, "desktop-held")
    if os.path.exists(marker):
        os.remove(marker)
    keeper = subprocess.Popen(["wine", TESTTOOL_EXE, "desktop", winpath(marker)], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 120
    while not os.path.exists(marker):
        if keeper.poll() is not None or time.monotonic() > deadline:
            keeper.kill()
            raise RuntimeError("the desktop of %s could not be opened (testtool desktop: %s)" % (PREFIX, keeper.poll()))
        time.sleep(0.05)
    found = desktops(lane_processes())
    if len(found) != 1:
        raise RuntimeError("the lane has %d desktop processes, not one: %r" % (len(found), found))
    with open("/proc/%d/environ" % found[0], "rb") as f:
        if b"DISPLAY=" + display.encode() not in f.read().split(b"\0"):
            raise RuntimeError("the lane's desktop process %d has not the lane's display %s" % (found[0], display))
    return keeper.pid, found[0]


def write_state(state):
    with open(STATE, "w") as f:
        json.dump(state, f)


def up():
    os.makedirs(PREFIX, exist_ok=True)  # the server's own folder: it starts in it
    if os.path.exists(STATE):
        down()
    xvfb, display = start_xvfb()
    state = {"display": display, "xvfb": xvfb.pid}
    write_state(state)

    env = wine_env(display)
    # A server left from an earlier run would keep the new one from starting.
    subprocess.run(["wineserver", "-k"], env=env, timeout=60, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        make_prefix(env)
    server, directory = start_server(env)
    state.update({"wineserver": server.pid, "wineserver_started": started(server.pid), "server_dir": directory})
    write_state(state)
    # Warm up: the first Wine process of a run is by far the slowest.
    reg(["query", "HKCU\\Software\\Wine"], timeout=120)
    keeper, desktop = hold_desktop(env, display)
    state.update({"keeper": keeper, "keeper_started": started(keeper),
                  "desktop": desktop, "desktop_started": started(desktop)})
    write_state(state)


# Processes Wine's services.exe starts when a program first needs them, and keeps for the lane.
SERVICES = {"services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe"}
# How long a test's processes may take to end after it: Wine ends a job's processes one by one.
LEFTOVER_SECONDS = 10


def lane_problems(state_file=STATE, leftovers=True, leftover_seconds=LEFTOVER_SECONDS):
    """What no longer holds of the lane's state from `up`, one sentence each: the same wineserver
    serves it, no other runs for its prefix, and the same desktop process and its holder run. With
    leftovers, also every process of the lane that none of those started (a test's), once they
    have had leftover_seconds to end."""
    with open(state_file) as f:
        state = json.load(f)
    prefix = os.path.join(os.path.dirname(state_file), "prefix")
    problems = []
    pid = state.get("wineserver")
    if pid is None:
        return ["the lane's wineserver never started"]
    if started(pid) != state["wineserver_started"]:
        problems.append("the wineserver started for the lane (pid %d) has ended; see %s"
                        % (pid, os.path.join(os.path.dirname(state_file), "wineserver.log")))
    elif server_dir(prefix) != state["server_dir"]:
        problems.append("the lane's prefix names the server folder %s, not %s of its wineserver (pid %d)"
                        % (server_dir(prefix), state["server_dir"], pid))
    elif lock_owner(state["server_dir"]) != pid:
        problems.append("the wineserver lock of the lane is held by %s, not by its wineserver (pid %d)"
                        % (lock_owner(state["server_dir"]), pid))
    for name in ("keeper", "desktop"):
        if name in state and started(state[name]) != state[name + "_started"]:
            problems.append("the lane's %s (pid %d) has ended" % (
                "desktop process" if name == "desktop" else "process holding the desktop", state[name]))
    deadline = time.monotonic() + leftover_seconds
    while True:
        processes = lane_processes(prefix)
        others = {p: argv for p, argv in processes.items() if p not in (pid, state.get("keeper"), state.get("desktop"))}
        servers = {p: argv for p, argv in others.items() if image(argv).startswith("wineserver")}
        extra = desktops(others)
        left = {p: argv for p, argv in others.items()
                if p not in servers and p not in extra and image(argv) not in SERVICES} if leftovers else {}
        if not left or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if servers:
        problems.append("other wineservers run for the lane: %s" % sorted(servers))
    if extra:
        problems.append("other desktop processes run for the lane: %s" % extra)
    if left:
        problems.append("processes still run in the lane %g s after the test: %s"
                        % (leftover_seconds, {p: " ".join(argv)[:200] for p, argv in left.items()}))
    return problems


def make_prefix(env):
    """Creates the prefix that env names, as every lane has it, and returns once the wineserver that
    served it has ended: only then is the whole registry on disk, where a copy takes it from."""
    def run(args, timeout=STEP_SECONDS, check=False):
        subprocess.run(args, env=env, timeout=timeout, check=check, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    run(["wineboot", "-i"], timeout=300, check=True)
    # Without a window manager every box needs about 2 s to close unless Wine manages no windows.
    for value in ("Managed", "Decorated"):
        run(["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", value, "/t", "REG_SZ", "/d", "N", "/f"])
    # Otherwise every new process takes the program-files variables from here, not from its parent.
    for key in ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion",
                "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion"):
        for value in ("ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir"):
            run(["wine", "reg", "delete", key, "/v", value, "/f"])
    run(["wine", "wineboot", "-s"], timeout=120)
    run(["wineserver", "-w"], timeout=120)


def down(state_file=STATE):
    """Stops what `up` started in one lane; returns what of its state did not hold to the end."""
    if not os.path.exists(state_file):
        return []
    problems = lane_problems(state_file, leftovers=False)
    with open(state_file) as f:
        state = json.load(f)
    os.remove(state_file)
    # Whatever serves the prefix now: also a server that an `up` cut short had not yet recorded.
    try:
        subprocess.run(["wineserver", "-k"], env=dict(wine_env(state["display"]),
                       WINEPREFIX=os.path.join(os.path.dirname(state_file), "prefix")), timeout=30)
    except subprocess.TimeoutExpired:
        pass
    for name in ("keeper", "wineserver", "xvfb"):
        pid = state.get(name)
        if pid and (name == "xvfb" or started(pid) == state.get(name + "_started")):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    return problems


# A lane spends most of its time waiting on Wine: on two cores, the e2e tests alone took 125 s in
# two lanes and 74 s in four, for the same processor time. Past eight lanes the longest tests, not
# the lanes, set the time, and each lane's prefix takes 0.7 GB of disk.
LANES_PER_PROCESSOR = 2
MOST_LANES = 8


def lanes_wanted():
    """VARNO_WINE_LANES when it is set, else two lanes per processor this process may run on (a run
    under `taskset -c 0,1` has four, whatever the machine), eight at most."""
    wanted = os.environ.get("VARNO_WINE_LANES", "")
    if wanted:
        if not wanted.isdigit() or int(wanted) < 1:
            sys.exit("VARNO_WINE_LANES must be a number of lanes, not %r" % wanted)
        return int(wanted)
    return min(LANES_PER_PROCESSOR * len(os.sched_getaffinity(0)), MOST_LANES)


def write_resources(path, lanes):
    """CTest's resource file: one "wine" resource of one slot per lane, so that each test it runs
    gets a lane to itself."""
    wine = [{"id": str(lane), "slots": 1} for lane in range(lanes)]
    with open(path, "w") as f:
        json.dump({"version": {"major": 1, "minor": 0}, "local": [{"wine": wine}]}, f)
        f.write("\n")


def resource_lanes(path):
    """The number of lanes in CTest's resource file: the lanes it hands out, so the lanes to start."""
    with open(path) as f:
        return len(json.load(f)["local"][0]["wine"])


def copy_prefixes(lanes):
    """When lane 0 has no prefix yet, makes it and copies it for every other lane that has none:
    a copy costs a second of the disk's, a new prefix several seconds of every processor. A copy
    has its own files and its own inode, so its own wineserver; the file naming the server's
    folder is left out, so that each lane's server makes its own."""
    source = os.path.join(lane_work(0), "prefix")
    if os.path.exists(os.path.join(source, "system.reg")):
        return
    xvfb, display = start_xvfb()
    try:
        make_prefix(dict(wine_env(display), WINEPREFIX=source))
    finally:
        xvfb.kill()
        xvfb.wait()
    copies = []
    for lane in range(1, lanes):
        target = os.path.join(lane_work(lane), "prefix")
        if os.path.exists(os.path.join(target, "system.reg")):
            continue
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        copies.append((target, subprocess.Popen(["cp", "-a", "--", source, target])))
    for target, cp in copies:
        if cp.wait() != 0:
            raise RuntimeError("the prefix could not be copied to %s" % target)
        if os.path.exists(os.path.join(target, "wineserver")):
            os.remove(os.path.join(target, "wineserver"))


def up_lanes(lanes):
    """Starts every lane in a process of its own, all at once; fails when one fails."""
    copy_prefixes(lanes)
    runs = [subprocess.Popen([sys.executable, os.path.abspath(__file__), "up"],
                             env=dict(os.environ, VARNO_WINE_LANE=str(lane))) for lane in range(lanes)]
    if any(r.wait() != 0 for r in runs):
        down_lanes()
        sys.exit(1)


def down_lanes():
    """Stops every lane; fails, naming each lane and what did not hold there, when one did not keep
    its state from `up` to here."""
    problems = ["lane 0: " + p for p in down(os.path.join(BASE, "session.json"))]
    if os.path.isdir(BASE):
        for name in sorted(os.listdir(BASE)):
            if name.startswith("lane-"):
                problems += ["lane %s: %s" % (name[5:], p) for p in down(os.path.join(BASE, name, "session.json"))]
    if problems:
        print("\n".join(problems), file=sys.stderr)
        sys.exit(1)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "up":
        up()
    elif len(sys.argv) == 3 and sys.argv[1] == "up" and sys.argv[2].isdigit() and int(sys.argv[2]) > 0:
        up_lanes(int(sys.argv[2]))
    elif len(sys.argv) == 3 and sys.argv[1] == "up" and os.path.isfile(sys.argv[2]):
        up_lanes(resource_lanes(sys.argv[2]))
    elif len(sys.argv) == 3 and sys.argv[1] == "lanes":
        write_resources(sys.argv[2], lanes_wanted())
    elif len(sys.argv) == 2 and sys.argv[1] == "down":
        down_lanes()
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
