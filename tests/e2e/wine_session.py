"""The Wine session the end-to-end tests and the benchmark run in: one Xvfb display and one
wineserver for the whole run on a private Wine prefix under the build tree, and the `wine` and
`reg` commands run in it.

A run may have several sessions side by side, its lanes, each with a display, a prefix, a registry
and folders of its own, so that tests in different lanes never see each other's boxes, windows or
uninstall entry. VARNO_WINE_LANE picks the lane a process works in (0, the default, is the work
folder itself; lane N lies in its lane-N folder).

    python3 wine_session.py up [LANES]   start LANES sessions (default 1) side by side: Xvfb, the
                                         prefix created or reused, wineserver, a warm-up
    python3 wine_session.py down         stop exactly the processes that `up` started, in every lane
"""

import ctypes
import json
import os
import signal
import subprocess
import sys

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


def up():
    os.makedirs(WORK, exist_ok=True)
    if os.path.exists(STATE):
        down()
    xvfb, display = start_xvfb()
    with open(STATE, "w") as f:
        json.dump({"display": display, "xvfb": xvfb.pid}, f)

    env = wine_env(display)
    # A server left from an earlier run would keep the new one from starting.
    subprocess.run(["wineserver", "-k"], env=env, timeout=60, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fresh = not os.path.exists(os.path.join(PREFIX, "system.reg"))
    if fresh:
        subprocess.run(["wineboot", "-i"], env=env, timeout=300, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(STATE, "w") as f:
        json.dump({"display": display, "xvfb": xvfb.pid, "wineserver": server.pid}, f)
    if fresh:
        configure_prefix()
    # Warm up: the first Wine process of a run is by far the slowest.
    reg(["query", "HKCU\\Software\\Wine"], timeout=120)


def configure_prefix():
    # Without a window manager every box needs about 2 s to close unless Wine manages no windows.
    for value in ("Managed", "Decorated"):
        reg(["add", "HKCU\\Software\\Wine\\X11 Driver", "/v", value, "/t", "REG_SZ", "/d", "N", "/f"])
    # Otherwise every new process takes the program-files variables from here, not from its parent.
    for key in ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion",
                "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion"):
        for value in ("ProgramFilesDir", "ProgramFilesDir (x86)", "ProgramW6432Dir"):
            reg(["delete", key, "/v", value, "/f"])
    wine(["wineboot", "-s"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def down(state_file=STATE):
    if not os.path.exists(state_file):
        return
    with open(state_file) as f:
        state = json.load(f)
    os.remove(state_file)
    if "wineserver" in state:
        try:
            subprocess.run(["wineserver", "-k"], env=wine_env(state["display"]), timeout=30)
        except subprocess.TimeoutExpired:
            pass
    for name in ("wineserver", "xvfb"):
        pid = state.get(name)
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


def up_lanes(lanes):
    """Starts every lane in a process of its own, all at once; fails when one fails."""
    runs = [subprocess.Popen([sys.executable, os.path.abspath(__file__), "up"],
                             env=dict(os.environ, VARNO_WINE_LANE=str(lane))) for lane in range(lanes)]
    if any(r.wait() != 0 for r in runs):
        down_lanes()
        sys.exit(1)


def down_lanes():
    down(os.path.join(BASE, "session.json"))
    if os.path.isdir(BASE):
        for name in sorted(os.listdir(BASE)):
            if name.startswith("lane-"):
                down(os.path.join(BASE, name, "session.json"))


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "up":
        up()
    elif len(sys.argv) == 3 and sys.argv[1] == "up" and sys.argv[2].isdigit() and int(sys.argv[2]) > 0:
        up_lanes(int(sys.argv[2]))
    elif len(sys.argv) == 2 and sys.argv[1] == "down":
        down_lanes()
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
