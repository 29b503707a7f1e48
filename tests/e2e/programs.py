"""Running programs under Wine: the built images under test, the test driver that runs one and
records its boxes and processes (Result), a run without the driver (spawn), and testtool's reads
of what the programs left (the registry, shortcuts, the system's messages)."""

import json
import os
import subprocess
import time

from wine_session import SOURCE, STEP_SECONDS, TESTTOOL_EXE, WIN_BIN, WORK, reg, unix_side, wine, wine_env, winpath
import oracle

SHOTS = os.path.join(WORK, "shots")

SETUP_EXE = os.path.join(SOURCE, "out", "setup.exe")
LAUNCHER_EXE = os.path.join(WIN_BIN, oracle.LAUNCHER)
UNINSTALLER_EXE = os.path.join(WIN_BIN, oracle.UNINSTALLER)
ICON_FILE = os.path.join(SOURCE, "setup", "payload", oracle.ICON)
DRIVER_EXE = os.path.join(WIN_BIN, "testdriver.exe")
DESCRIBE_EXE = os.path.join(WIN_BIN, "describe.exe")
PLANTED_DLL = os.path.join(WIN_BIN, "planting", "planted.dll")
NAIVE_EXE = os.path.join(WIN_BIN, "planting", "naive.exe")

# What the setup carries, by installed name, and the built file each must equal.
CARRIED = {oracle.LAUNCHER: LAUNCHER_EXE, oracle.ICON: ICON_FILE, oracle.UNINSTALLER: UNINSTALLER_EXE}


def double(name):
    """A double's built image: chrome, powershell or slow."""
    return os.path.join(WIN_BIN, "doubles", name + ".exe")


CHROME_DOUBLE = double("chrome")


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


# A longer value goes to the driver in a file: the driver's own command line
# holds 32,767 characters in all.
LONG_VALUE = 2048


def windows_env(case, env):
    """The case's environment with env applied; a value of None unsets the variable."""
    merged = dict(case.env)
    merged.update(env or {})
    return merged


def drive(case, program, answers=(), env=None, unset=(), cwd=None, args=(), timeout_ms=45000,
          stdout_pipe=False, unix_env=None, tick_ms=None):
    """Runs program under the driver in case's folders and returns its Result. env is the program's
    Windows environment over the case's; unix_env that of the wine command, for what Wine reads from
    there alone (WINEDLLOVERRIDES, the display), which reaches the driver and every process it
    starts. With stdout_pipe the program's standard output is a pipe whose reader records when it
    saw the end (the result's stdoutEndT). tick_ms is how often the driver looks, its own 50 ms by
    default."""
    out = case.scratch("result")
    shots = os.path.join(SHOTS, "%s-%d" % (case.name, case.runs))
    os.makedirs(shots, exist_ok=True)
    cmd = [DRIVER_EXE, "--out", winpath(out), "--timeout-ms", str(timeout_ms),
           "--cwd", winpath(cwd or case.cwd), "--shots", winpath(shots)]
    if stdout_pipe:
        cmd.append("--stdout-pipe")
    if tick_ms is not None:
        cmd += ["--tick-ms", str(tick_ms)]
    for k, v in windows_env(case, env).items():
        if v is None:
            cmd += ["--unset", k]
        elif len(v) > LONG_VALUE:
            value = os.path.splitext(case.scratch("value"))[0] + ".txt"
            with open(value, "w", encoding="utf-8") as f:
                f.write(v)
            cmd += ["--set-file", "%s=%s" % (k, winpath(value))]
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
    # Wine's own errors too: when the driver leaves no result, they tell why.
    wine_unix_env = dict({"WINEDEBUG": "-all,err+all"}, **(unix_env or {}))
    started = time.monotonic()
    with open(log, "wb") as err:
        p = wine(cmd, timeout=timeout_ms / 1000 + STEP_SECONDS, unix_env=wine_unix_env,
                 stdout=subprocess.DEVNULL, stderr=err)
    if not os.path.exists(out):
        with open(log, errors="replace") as f:
            raise AssertionError("the driver left no result (exit status %d after %.1f s; log %s): %s"
                                 % (p.returncode, time.monotonic() - started, log, f.read()[-2000:]))
    with open(out, encoding="utf-8") as f:
        return Result(json.load(f))


def spawn(case, program, unix_env, env=None, timeout_ms=30000):
    """Runs program without the driver, for runs that take away what the driver
    itself needs (user32.dll, the display). Wine passes its own variables, such
    as WINEDLLOVERRIDES, and the display from the Unix side to every child, so
    these are set there; the product's variables go through the Windows side.
    Returns {"exitCode", "processes" (how many ran in all), "images" (their
    file names, in the order they started), "timedOut"}."""
    out = case.scratch("spawn")
    cmd = ["wine", TESTTOOL_EXE, "spawn", winpath(out), str(timeout_ms)]
    cmd += ["%s=%s" % kv for kv in windows_env(case, env).items()] + ["--", winpath(program)]
    subprocess.run(cmd, env=unix_side(unix_env), cwd=case.cwd, timeout=timeout_ms / 1000 + STEP_SECONDS,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)


def spawned_children(r):
    """The programs a spawned run started, by file name: all but the first."""
    return r["images"][1:]


def hold(path, ms, marker):
    """Starts testtool holding path open for ms, without sharing; it writes marker once it holds it."""
    return subprocess.Popen(["wine", TESTTOOL_EXE, "hold", winpath(path), str(ms), winpath(marker)],
                            env=wine_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)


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


def product_describe(codes):
    """The programs' own descriptions of codes, through describe.exe, built on their run time."""
    out = os.path.join(WORK, "product-describe.txt")
    if os.path.exists(out):
        os.remove(out)
    env = {"VARNO_CODES": " ".join(str(c) for c in codes), "VARNO_OUT": winpath(out)}
    wine([DESCRIBE_EXE], unix_env=env, check=True)
    with open(out, encoding="utf-8") as f:
        return f.read().split("\n")[:-1]


def _tool_json(case, args):
    out = case.scratch("tool")
    wine([TESTTOOL_EXE] + args(winpath(out)), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def uninstall_entry(case):
    """The uninstall key as the registry API reads it: {"exists", "subkeys", "values": {name: (type, data)}}."""
    d = _tool_json(case, lambda out: ["regdump", oracle.UNINSTALL_SUBKEY, out])
    return {"exists": d["exists"], "subkeys": d["subkeys"],
            "values": {v["name"]: (v["type"], v["data"]) for v in d["values"]}}


def drop_uninstall_entry():
    reg(oracle.REG_DELETE[1:])


def resolve_command(case, cmdline):
    """The program the system starts for cmdline given with no application name."""
    return _tool_json(case, lambda out: ["resolve", out, cmdline])


def read_shortcut(case, path):
    """A .lnk read back through the shell-link interface."""
    return _tool_json(case, lambda out: ["readlnk", winpath(path), out])


def add_resource(case, exe, rid, lang, data):
    """Adds data to the image exe as RCDATA rid in language lang through BeginUpdateResource,
    UpdateResource and EndUpdateResource, as a resource editor does: {"failed": None}, or the call
    that failed and its error code."""
    source = os.path.splitext(case.scratch("rcdata"))[0] + ".bin"
    with open(source, "wb") as f:
        f.write(data)
    return _tool_json(case, lambda out: ["addres", winpath(exe), str(rid), str(lang), winpath(source), out])


def image_resources(case, exe):
    """Every resource of the image exe as the resource API finds it: [(type, name, lang, bytes)], a
    type or name as its number or its text."""
    d = _tool_json(case, lambda out: ["readres", winpath(exe), out])
    if d["failed"]:
        raise AssertionError("%s could not be read: %s failed with error %d" % (exe, d["failed"], d["error"]))
    # No data: the resource was listed but could not be loaded.
    return [(r["type"], r["name"], r["lang"], None if r["data"] is None else bytes.fromhex(r["data"]))
            for r in d["resources"]]
