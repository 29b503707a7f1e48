"""The Wine test bench: one Xvfb display and one wineserver for the whole run,
a private Wine prefix under the build tree, and a driver that runs a program
under test, records its message boxes and child processes and answers the
boxes by script.

    python3 bench.py up      start Xvfb, create or reuse the prefix, start wineserver, warm up
    python3 bench.py down    stop exactly the processes that `up` started
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
WIN_BIN = os.environ.get("VARNO_WINDOWS_BIN", os.path.join(SOURCE, "build", "windows", "bin"))
WORK = os.environ.get("VARNO_E2E_WORK", os.path.join(SOURCE, "build", "native", "e2e"))
PREFIX = os.path.join(WORK, "prefix")
STATE = os.path.join(WORK, "bench.json")
CASES = os.path.join(WORK, "cases")
SHOTS = os.path.join(WORK, "shots")

SETUP_EXE = os.path.join(SOURCE, "out", "setup.exe")
LAUNCHER_EXE = os.path.join(WIN_BIN, "Varno Tavik Razazo.exe")
UNINSTALLER_EXE = os.path.join(WIN_BIN, "Uninstall.exe")
DRIVER_EXE = os.path.join(WIN_BIN, "testdriver.exe")
CHROME_DOUBLE = os.path.join(WIN_BIN, "doubles", "chrome.exe")
POWERSHELL_DOUBLE = os.path.join(WIN_BIN, "doubles", "powershell.exe")
TESTTOOL_EXE = os.path.join(WIN_BIN, "testtool.exe")
DESCRIBE_EXE = os.path.join(WIN_BIN, "describe.exe")
PLANTED_DLL = os.path.join(WIN_BIN, "planting", "planted.dll")
NAIVE_EXE = os.path.join(WIN_BIN, "planting", "naive.exe")

# Generous bounds: Wine is slow to start cold and the machine may be shared.
STEP_SECONDS = 60


# No Mono or Gecko install dialogs; a test that overrides more DLLs adds to these.
DLL_OVERRIDES = "mscoree,mshtml="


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


# --- bench up / down -------------------------------------------------------

def free_display():
    for n in range(90, 140):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free X display")


def up():
    os.makedirs(WORK, exist_ok=True)
    if os.path.exists(STATE):
        down()
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sock = "/tmp/.X11-unix/X" + display[1:]
    deadline = time.time() + 30
    while not os.path.exists(sock):
        if time.time() > deadline or xvfb.poll() is not None:
            raise RuntimeError("Xvfb did not start on " + display)
        time.sleep(0.05)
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


def down():
    if not os.path.exists(STATE):
        return
    with open(STATE) as f:
        state = json.load(f)
    os.remove(STATE)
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


# --- running programs under test -------------------------------------------

class Result:
    """What one driver run saw: exit code, boxes and processes, in order."""

    def __init__(self, data):
        self.data = data
        self.exit_code = data.get("exitCode")
        self.timed_out = data.get("timedOut", False)
        self.events = data.get("events", [])
        self.boxes = [e for e in self.events if e["kind"] == "box"]
        self.processes = [e for e in self.events if e["kind"] == "process"]
        self.stdout_end_t = data.get("stdoutEndT")

    def started(self, image_name):
        """Process events whose image file name is image_name (case-insensitive)."""
        want = image_name.lower()
        return [p for p in self.processes
                if (p.get("image") or "").replace("/", "\\").split("\\")[-1].lower() == want]

    def exit_t(self, process):
        """When a process event's process ended, or None."""
        return next((e["t"] for e in self.events if e["kind"] == "exit" and e["pid"] == process["pid"]), None)

    def __repr__(self):
        return json.dumps(self.data, indent=1, ensure_ascii=False)


class Case:
    """Fresh folders for one test, passed to the programs through the environment."""

    def __init__(self, name, local="local", roaming="roaming", profile="profile"):
        self.name = name
        self.root = os.path.join(CASES, name)
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        os.makedirs(self.root)
        self.local = os.path.join(self.root, local)
        self.roaming = os.path.join(self.root, roaming)
        self.profile = os.path.join(self.root, profile)
        self.pf = os.path.join(self.root, "Program Files")
        self.pf86 = os.path.join(self.root, "Program Files (x86)")
        self.bin = os.path.join(self.root, "bin")
        self.cwd = os.path.join(self.root, "cwd")
        self.records_dir = os.path.join(self.root, "records")
        for d in (self.local, self.roaming, os.path.join(self.profile, "Desktop"), self.pf, self.pf86,
                  self.bin, self.cwd, self.records_dir):
            os.makedirs(d, exist_ok=True)
        self.env = {
            "LOCALAPPDATA": winpath(self.local),
            "APPDATA": winpath(self.roaming),
            "USERPROFILE": winpath(self.profile),
            "PROGRAMFILES": winpath(self.pf),
            "PROGRAMFILES(X86)": winpath(self.pf86),
            "PATH": winpath(self.bin) + ";C:\\windows\\system32;C:\\windows",
            "VARNO_RECORD_DIR": winpath(self.records_dir),
        }
        self.runs = 0
        self.put_double("powershell")

    # Locations as the programs derive them, in Unix form.
    @property
    def install_dir(self):
        return os.path.join(self.local, "Programs", "Varno Tavik Razazo")

    def file(self, *parts):
        return os.path.join(self.root, *parts)

    def put_chrome(self, base=None):
        """Puts the chrome.exe double under base\\Google\\Chrome\\Application (PROGRAMFILES by default)."""
        folder = os.path.join(base or self.pf, "Google", "Chrome", "Application")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "chrome.exe")
        shutil.copyfile(CHROME_DOUBLE, path)
        return path

    def put_double(self, name, folder=None, as_name=None):
        """Puts a double (powershell, slow) as <as_name or name>.exe into folder (the first PATH entry by
        default)."""
        path = os.path.join(folder or self.bin, (as_name or name) + ".exe")
        shutil.copyfile(os.path.join(WIN_BIN, "doubles", name + ".exe"), path)
        return path

    def put_reg(self):
        """A copy of Wine's own reg.exe in the first PATH entry, for PATHs without system32."""
        shutil.copyfile(os.path.join(PREFIX, "drive_c", "windows", "system32", "reg.exe"),
                        os.path.join(self.bin, "reg.exe"))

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
        return sorted(out, key=lambda r: r.get("startedT", r["pid"]))

    def run(self, program, answers=(), env=None, unset=(), cwd=None, args=(), timeout_ms=45000,
            wait="all", stdout_pipe=False, unix_env=None):
        """Runs program under the driver and returns its Result. env is the program's Windows
        environment; unix_env that of the wine command, for what Wine reads from there alone
        (WINEDLLOVERRIDES, the display), which reaches the driver and every process it starts. With
        stdout_pipe the program's standard output is a pipe whose reader records when it saw the end
        (the result's stdoutEndT)."""
        self.runs += 1
        out = os.path.join(self.root, "result-%d.json" % self.runs)
        shots = os.path.join(SHOTS, "%s-%d" % (self.name, self.runs))
        os.makedirs(shots, exist_ok=True)
        merged = dict(self.env)
        merged.update(env or {})
        cmd = [DRIVER_EXE, "--out", winpath(out), "--timeout-ms", str(timeout_ms),
               "--cwd", winpath(cwd or self.cwd), "--shots", winpath(shots), "--wait", wait]
        if stdout_pipe:
            cmd.append("--stdout-pipe")
        for k, v in merged.items():
            if v is None:
                cmd += ["--unset", k]
            else:
                cmd += ["--set", "%s=%s" % (k, v)]
        for k in unset:
            cmd += ["--unset", k]
        for a in answers:
            cmd += ["--answer", a]
        cmd += ["--", winpath(program) if program.startswith("/") else program] + list(args)
        # The driver's and Wine's messages go to a file (never a pipe, which
        # Wine's background services would keep open), to be shown when the
        # driver leaves no result.
        log = shots + ".log"
        with open(log, "wb") as err:
            p = wine(cmd, timeout=timeout_ms / 1000 + STEP_SECONDS, unix_env=unix_env,
                     stdout=subprocess.DEVNULL, stderr=err)
        if not os.path.exists(out):
            with open(log, errors="replace") as f:
                raise AssertionError("the driver left no result (exit status %d): %s" % (p.returncode, f.read()[-2000:]))
        with open(out, encoding="utf-8") as f:
            return Result(json.load(f))


def message(code, lang):
    """The system's message for a Windows error code in one language, as FormatMessageW gives it, or
    None when it has none there."""
    out = os.path.join(WORK, "message-%d-%d.txt" % (code, lang))
    if os.path.exists(out):
        os.remove(out)
    if wine([TESTTOOL_EXE, "message", str(code), str(lang), winpath(out)]).returncode != 0:
        return None
    with open(out, encoding="utf-8") as f:
        return f.read()


_descriptions = {}


def describe(code):
    """How the programs describe a Windows error code: the message in US English, else in the
    system's default language, less its trailing CR and LF; "winapi error #<code>" without one."""
    if code not in _descriptions:
        text = message(code, 0x409)
        if text is None:
            text = message(code, 0)
        _descriptions[code] = "winapi error #%d" % code if text is None else text.rstrip("\r\n")
    return _descriptions[code]


def product_describe(codes):
    """The programs' own descriptions of codes, through describe.exe, built on their run time."""
    out = os.path.join(WORK, "product-describe.txt")
    if os.path.exists(out):
        os.remove(out)
    env = {"VARNO_CODES": " ".join(str(c) for c in codes), "VARNO_OUT": winpath(out)}
    wine([DESCRIBE_EXE], unix_env=env, check=True)
    with open(out, encoding="utf-8") as f:
        return f.read().split("\n")[:-1]


class BenchTest(unittest.TestCase):
    maxDiff = None

    def assertBox(self, box, text, icon, buttons=("OK",)):
        self.assertEqual(box["caption"], "Varno Tavik Varere")
        self.assertEqual(box["text"], text)
        self.assertEqual(box["icon"], icon)
        self.assertEqual([b["text"].replace("&", "") for b in box["buttons"]], list(buttons))

    def console(self, record):
        """The console a double ran in: "window" (a console window of its own, as Windows gives a console
        program started by a GUI program without a creation flag), "windowless" (a console without a
        window: what CREATE_NO_WINDOW gives, on Windows and Wine alike) or "none" (what Wine gives the
        former case instead)."""
        c = record["console"]
        if c["window"]:
            return "window"
        return "windowless" if c["processes"] > 0 else "none"

    def assertNullStdio(self, record):
        """A double's standard input, output and error were the null device: a character device that is
        no console, whose read gives the end at once and whose writes are taken."""
        FILE_TYPE_CHAR = 2
        self.assertEqual(record["stdio"], [{"type": FILE_TYPE_CHAR, "console": False, "works": True}] * 3,
                         record["argv"])


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "up":
        up()
    elif len(sys.argv) == 2 and sys.argv[1] == "down":
        down()
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()


def spawn(case, program, unix_env, env=None, timeout_ms=30000):
    """Runs program without the driver, for runs that take away what the driver
    itself needs (user32.dll, the display). Wine passes its own variables, such
    as WINEDLLOVERRIDES, and the display from the Unix side to every child, so
    these are set there; the product's variables go through the Windows side.
    Returns {"exitCode", "processes" (how many ran in all), "images" (their
    file names, in the order they started), "timedOut"}."""
    case.runs += 1
    out = os.path.join(case.root, "spawn-%d.json" % case.runs)
    merged = dict(case.env)
    merged.update(env or {})
    cmd = ["wine", TESTTOOL_EXE, "spawn", winpath(out), str(timeout_ms)]
    cmd += ["%s=%s" % kv for kv in merged.items()] + ["--", winpath(program)]
    subprocess.run(cmd, env=unix_side(unix_env), cwd=case.cwd, timeout=timeout_ms / 1000 + STEP_SECONDS,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)


def started(r):
    """The programs a spawned run started, by file name: all but the first,
    less Wine's own desktop process, which Wine may start for a program that
    uses user32 without finding the desktop up yet."""
    return [i for i in r["images"][1:] if i.lower() != "explorer.exe"]


UNINSTALL_SUBKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo"
UNINSTALL_KEY = "HKCU\\" + UNINSTALL_SUBKEY


def _tool_json(case, args, tool=None):
    case.runs += 1
    out = os.path.join(case.root, "tool-%d.json" % case.runs)
    wine([tool or TESTTOOL_EXE] + args(winpath(out)), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def uninstall_entry(case):
    """The uninstall key as the registry API reads it: {"exists", "values": {name: (type, data)}}."""
    d = _tool_json(case, lambda out: ["regdump", UNINSTALL_SUBKEY, out])
    return {"exists": d["exists"], "subkeys": d["subkeys"],
            "values": {v["name"]: (v["type"], v["data"]) for v in d["values"]}}


def drop_uninstall_entry():
    reg(["delete", UNINSTALL_KEY, "/f"])


def resolve_command(case, cmdline):
    """The program the system starts for cmdline given with no application name."""
    return _tool_json(case, lambda out: ["resolve", out, cmdline])


def read_shortcut(case, path):
    """A .lnk read back through the shell-link interface."""
    return _tool_json(case, lambda out: ["readlnk", winpath(path), out])


PS_QUOTES = "'\u2018\u2019\u201a\u201b"


def ps_esc(text):
    return "".join(c * 2 if c in PS_QUOTES else c for c in text)


def fill(template, *values):
    parts = template.split("%s")
    assert len(parts) == len(values) + 1
    return "".join(p + v for p, v in zip(parts, values)) + parts[-1]


SHORTCUT_SCRIPT = ("$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('%s'); $s.TargetPath='%s'; "
                   "$s.WorkingDirectory='%s'; $s.IconLocation='%s,0'; $s.Description='Varno Tavik Varere'; "
                   "$s.Save()")
REMOVAL_SCRIPT = ("Start-Sleep -Milliseconds 900; Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction "
                  "SilentlyContinue; Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue")
