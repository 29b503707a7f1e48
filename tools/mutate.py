#!/usr/bin/python3
"""Mutation testing: plants small faults in the product and the base one at a time, rebuilds, runs
the tests that cover the file and lists the faults that no test caught.

    tools/mutate.py --change BASE [options]   the lines changed since BASE (git diff BASE)
    tools/mutate.py FILE... [options]         every line of the files named

Options:
    --sample N      N mutants drawn at random (--seed S, 1 by default) instead of all of them
    --jobs N        builds side by side for the unit side (4 by default)
    --no-e2e        the portable .cpp files alone (the unit tests); the others, headers too, not run
    --list          list the mutants and run nothing

The faults: a relational or logical operator changed (< <=, > >=, == !=, && ||), a condition
negated (if, while), a constant changed (n to n+1, 1 to 0), a statement deleted (replaced by ";"),
two arguments of a call swapped. Portable files (the VARNO_*PORTABLE lists of CMakeLists.txt) meet
the unit tests, run by the test binary itself; headers meet the unit tests and the e2e classes; the
Windows files (*_win.cpp) and the programs' other files meet the e2e classes of their folder
(E2E_CLASSES), under Wine in lanes of their own.

Everything happens in copies of the tree under build/mutate/ (job-K/ for the unit side, e2e/ for
the e2e side), each with its own build folders, made from the tracked and untracked files of this tree; this tree is never written. A
copy is brought back to this tree's text at the start of every run, so that an interrupted run
leaves nothing behind but a copy that the next run repairs.

Mutants known to be equivalent (no input the programs can meet tells them apart) are listed in
tools/mutants-equivalent.json, by file, line text and mutated text, with why: they are not run.
Run ./test.sh once first: the tool uses the packages and the Wine it installs."""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build", "mutate")
EQUIVALENT = os.path.join(ROOT, "tools", "mutants-equivalent.json")
FOLDERS = ("base", "shared", "setup", "launcher", "uninstaller")
UNIT_TIMEOUT = 30  # a mutant that loops forever: the tests take a few seconds
E2E_TIMEOUT = 1800

# The e2e classes that run each folder's Windows side. The base's reaches every program.
_PROGRAMS = {
    "setup": ["setup", "faults", "shortcuts", "registration", "hostile", "planting", "memory"],
    "launcher": ["launcher", "planting", "hostile", "memory"],
    "uninstaller": ["uninstaller", "hostile", "memory"],
}
_ALL = sorted({c for cs in _PROGRAMS.values() for c in cs} | {"describe"})
E2E_CLASSES = dict(_PROGRAMS, base=_ALL, shared=_ALL)


# --- which files and lines --------------------------------------------------------------------


def portable_files():
    """The portable sources, as CMakeLists.txt lists them."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        text = f.read()
    out = set()
    for m in re.finditer(r"set\(VARNO_\w*PORTABLE\s+([^)]*)\)", text):
        out.update(m.group(1).split())
    return out


def in_product(path):
    return path.split("/")[0] in FOLDERS and path.endswith((".cpp", ".h"))


def changed_lines(base):
    """{path: set of line numbers} of the lines added or changed since base, in this tree's text."""
    diff = subprocess.run(["git", "-C", ROOT, "diff", "-U0", "--no-color", base, "--"] + list(FOLDERS),
                          check=True, capture_output=True, text=True).stdout
    out, path = {}, None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            path = line[6:] if line.startswith("+++ b/") else None
        elif line.startswith("@@") and path and in_product(path):
            m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            start, count = int(m.group(1)), int(m.group(2) or "1")
            out.setdefault(path, set()).update(range(start, start + count))
    return out


# --- the mutants ------------------------------------------------------------------------------

RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==", "&&": "||", "||": "&&"}
SKIP_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "alignas", "static_assert", "catch", "defined"}


def code_part(line):
    """The line with its comment and the insides of its literals blanked (same length), so that
    nothing in them is mutated."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\" and i + 1 < len(line):
                out.append("__")
                i += 2
                continue
            out.append(c if c == quote else "_")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).ljust(len(line))


def matching(code, i):
    """Index of the parenthesis closing the one at i, or None on this line."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == "(":
            depth += 1
        elif code[j] == ")":
            depth -= 1
            if depth == 0:
                return j
    return None


def top_level_commas(code, start, end):
    out, depth = [], 0
    for j in range(start, end):
        c = code[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            out.append(j)
    return out


def line_mutants(line):
    """[(kind, mutated line)] for one line of C++."""
    code = code_part(line)
    stripped = code.strip()
    if not stripped or stripped.startswith("#") or "static_assert" in stripped:
        return []
    out = []
    # Binary operators stand between blanks in formatted code; template brackets do not.
    for m in re.finditer(r"(?<= )(<=|>=|==|!=|&&|\|\||<|>)(?= )", code):
        out.append(("relational", line[:m.start()] + RELATIONAL[m.group(1)] + line[m.end():]))
    for m in re.finditer(r"\b(if|while) \(", code):
        open_ = m.end() - 1
        close = matching(code, open_)
        if close is not None:
            cond = line[open_ + 1:close]
            out.append(("negated", line[:open_ + 1] + "!(" + cond + ")" + line[close:]))
    for m in re.finditer(r"(?<![\w.])(\d+)(u|U|ull|ULL)?(?![\w.])", code):
        n = int(m.group(1))
        out.append(("constant", line[:m.start(1)] + str(0 if n == 1 else n + 1) + line[m.end(1):]))
    if (stripped.endswith(";") and code.count("(") == code.count(")") and code.count("{") == code.count("}")
            and not re.match(r"(return|case|default|using|namespace|typedef|struct|class|enum|template)\b",
                             stripped)
            and not re.match(r"(const|constexpr|static|inline|extern)\b", stripped)
            and not re.match(r"[\w:<>,* &]+ [*&]?\w+( = .*)?;$", stripped)  # a declaration
            and not re.match(r"(const )?[\w:<>]+[ *&]+\w+\(", stripped)  # a function's or an object's
            and not re.search(r"= (default|delete);$", stripped)):  # a member the compiler makes or refuses
        indent = line[:len(line) - len(line.lstrip())]
        out.append(("deleted", indent + ";"))
    for m in re.finditer(r"\b([A-Za-z_]\w*)\(", code):
        if m.group(1) in SKIP_CALLS:
            continue
        open_ = m.end() - 1
        close = matching(code, open_)
        if close is None:
            continue
        commas = top_level_commas(code, open_ + 1, close)
        if len(commas) != 1:
            continue
        a, b = line[open_ + 1:commas[0]].strip(), line[commas[0] + 1:close].strip()
        # A declaration's parameters (type and name) or equal arguments: nothing to swap.
        param = r"^(const )?[\w:<>]+[ *&]+\w+$"
        if a == b or re.match(param, a) or re.match(param, b):
            continue
        out.append(("swapped", line[:open_ + 1] + b + ", " + a + line[close:]))
    return out


def one_of_each_kind(mutants):
    """The first mutant of each kind on a line: a small set, each kind of fault on each line."""
    seen, out = set(), []
    for kind, text in mutants:
        if kind not in seen:
            seen.add(kind)
            out.append((kind, text))
    return out


def mutants_of(path, lines):
    """Every mutant of path on the given line numbers (all lines when None)."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        text = f.read().split("\n")
    out = []
    for number, line in enumerate(text, 1):
        if lines is not None and number not in lines:
            continue
        for kind, mutated in one_of_each_kind(line_mutants(line)):
            out.append({"file": path, "line": number, "kind": kind, "original": line.strip(),
                        "mutant": mutated.strip(), "text": mutated})
    return out


def load_equivalent():
    if not os.path.exists(EQUIVALENT):
        return []
    with open(EQUIVALENT, encoding="utf-8") as f:
        return json.load(f)


def is_equivalent(m, equivalent):
    return any(e["file"] == m["file"] and e["original"] == m["original"] and e["mutant"] == m["mutant"]
               for e in equivalent)


# --- the copies -------------------------------------------------------------------------------


def tree_files():
    out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout.decode().split("\0")
    return [p for p in out if p and os.path.isfile(os.path.join(ROOT, p))]


def sync(copy, files):
    """Brings copy to this tree's text: a file whose text differs is written anew (and so rebuilt),
    a file no longer in the tree goes."""
    listing = os.path.join(copy, ".mutate-files")
    old = set()
    if os.path.exists(listing):
        with open(listing) as f:
            old = set(f.read().split("\n")) - {""}
    for p in sorted(old - set(files)):
        if os.path.exists(os.path.join(copy, p)):
            os.remove(os.path.join(copy, p))
    for p in files:
        src, dst = os.path.join(ROOT, p), os.path.join(copy, p)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.exists(dst) and not os.path.islink(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(dst, "wb") as f:
            f.write(data)
        shutil.copymode(src, dst)
    with open(listing, "w") as f:
        f.write("\n".join(files) + "\n")


def run(cmd, cwd, timeout, log, env=None):
    """Runs cmd in a session of its own, killed whole at the timeout; True when it succeeded."""
    with open(log, "ab") as out:
        out.write(("\n$ %s\n" % " ".join(cmd)).encode())
        out.flush()
        p = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             start_new_session=True, env=env)
        try:
            return p.wait(timeout=timeout) == 0
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            out.write(b"\n(timed out)\n")
            return False
        except BaseException:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            raise


class Copy:
    """One copy of the tree and its builds."""

    def __init__(self, name, files, lanes):
        self.lanes = lanes
        self.dir = os.path.join(WORK, name)
        self.log = os.path.join(WORK, name + ".log")
        os.makedirs(self.dir, exist_ok=True)
        sync(self.dir, files)
        self.unit_build = os.path.join(self.dir, "build", "native")
        self.unit_ready = False
        self.e2e_ready = False

    def path(self, p):
        return os.path.join(self.dir, p)

    def unit_setup(self):
        if not self.unit_ready:
            # The native preset without the Windows and fuzz builds it drives: the e2e side makes its own.
            if not run(["cmake", "--preset", "native", "-DVARNO_PRESETS=OFF"],
                       self.dir, 600, self.log):
                raise RuntimeError("the unit build of %s does not configure: %s" % (self.dir, self.log))
            self.unit_ready = True

    def unit_build_ok(self):
        return run(["cmake", "--build", self.unit_build, "--target", "unit_tests"], self.dir, 600, self.log)

    def unit_passes(self):
        exe = os.path.join(self.unit_build, "tests", "unit_tests")
        return run([exe, "--gtest_brief=1"], self.dir, UNIT_TIMEOUT, self.log)

    def e2e_setup(self):
        if self.e2e_ready:
            return
        self.unit_setup()
        if not run(["cmake", "--preset", "windows"], self.dir, 600, self.log):
            raise RuntimeError("the windows preset does not configure in %s: %s" % (self.dir, self.log))
        self.e2e_ready = True

    def e2e_build_ok(self):
        return (run(["cmake", "--build", "--preset", "windows"], self.dir, 900, self.log)
                and run(["cmake", "--install", "build/windows"], self.dir, 120, self.log)
                and run(["cmake", "--build", "--preset", "native"], self.dir, 900, self.log))

    def ctest(self, regex, extra=()):
        cmd = ["ctest", "--preset", "native", "-j", str(self.lanes), "-R", regex]
        # CTest counts the lanes when it starts, from this variable.
        env = dict(os.environ, VARNO_WINE_LANES=str(self.lanes))
        return run(cmd + list(extra), self.dir, E2E_TIMEOUT, self.log, env)

    def lanes_up(self):
        self.ctest(r"^e2e\.wine\.up$")

    def lanes_down(self):
        self.ctest(r"^e2e\.wine\.down$")

    def e2e_passes(self, classes):
        regex = r"^e2e\.(%s)\." % "|".join(classes)
        # The lanes stay up between the mutants' runs: the fixture's own tests are left out.
        return self.ctest(regex, ["-FA", "^wine$", "--stop-on-failure"])


def plant(copy, m):
    """Writes m's file into copy with the mutant's line; returns the file's own text."""
    dst = copy.path(m["file"])
    with open(dst, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    lines[m["line"] - 1] = m["text"]
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return original


def restore(copy, m, original):
    # Written anew, so that the next build makes the file's own object again.
    with open(copy.path(m["file"]), "w", encoding="utf-8") as f:
        f.write(original)


def try_unit(copy, m):
    """'killed', 'survived' or 'no build'."""
    original = plant(copy, m)
    try:
        if not copy.unit_build_ok():
            return "no build"
        return "survived" if copy.unit_passes() else "killed"
    finally:
        restore(copy, m, original)


def try_e2e(copy, m, portable):
    original = plant(copy, m)
    try:
        # A header meets the unit tests first: the cheaper side may kill it.
        if m["file"].endswith(".h") or m["file"] in portable:
            copy.unit_setup()
            if not copy.unit_build_ok():
                return "no build"
            if not copy.unit_passes():
                return "killed"
        if not copy.e2e_build_ok():
            return "no build"
        passed = copy.e2e_passes(E2E_CLASSES[m["file"].split("/")[0]])
        if not passed:
            # A failed test may leave the lanes in any state: the next mutant gets fresh ones.
            copy.lanes_down()
            copy.lanes_up()
        return "survived" if passed else "killed"
    finally:
        restore(copy, m, original)


def describe(m):
    return "%s:%d %s: %s  ->  %s" % (m["file"], m["line"], m["kind"], m["original"], m["mutant"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--change", metavar="BASE")
    ap.add_argument("--sample", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--lanes", type=int, default=2)
    ap.add_argument("--no-e2e", action="store_true")
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    if bool(args.files) == bool(args.change):
        ap.error("name files or --change BASE")

    if args.change:
        targets = changed_lines(args.change)
    else:
        targets = {}
        for f in args.files:
            rel = os.path.relpath(os.path.abspath(f), ROOT)
            if not in_product(rel):
                ap.error("%s: not a C++ file of %s" % (f, ", ".join(FOLDERS)))
            targets[rel] = None
    equivalent = load_equivalent()
    mutants = [m for path in sorted(targets) for m in mutants_of(path, targets[path])]
    skipped = [m for m in mutants if is_equivalent(m, equivalent)]
    mutants = [m for m in mutants if not is_equivalent(m, equivalent)]
    if args.sample is not None and args.sample < len(mutants):
        mutants = sorted(random.Random(args.seed).sample(mutants, args.sample),
                         key=lambda m: (m["file"], m["line"]))
    print("%d mutants (%d marked equivalent, not run)" % (len(mutants), len(skipped)), flush=True)
    if args.list:
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader such as head may stop early
        for m in mutants:
            print(describe(m))
        sys.stdout.flush()
        return 0

    portable = portable_files()
    unit = [m for m in mutants if m["file"] in portable]
    e2e = [m for m in mutants if m["file"] not in portable]
    outcome = {}
    stop = threading.Event()
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    files = tree_files()
    os.makedirs(WORK, exist_ok=True)
    started = time.monotonic()

    def report(m, result):
        outcome[id(m)] = result
        print("%-9s %s" % (result, describe(m)), flush=True)

    jobs = max(1, min(args.jobs, len(unit)))
    copies = [Copy("job-%d" % k, files, args.lanes) for k in range(jobs)] if unit else []
    try:
        if unit:
            for c in copies:
                c.unit_setup()
            def work(copy, share):
                for m in share:
                    if stop.is_set():
                        return
                    report(m, try_unit(copy, m))

            with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
                # Each copy takes its own share, a file's mutants together, one build apart.
                futures = [pool.submit(work, copies[k], unit[k::jobs]) for k in range(jobs)]
                try:
                    while not all(f.done() for f in futures):
                        time.sleep(0.2)
                except KeyboardInterrupt:
                    # Each copy ends its mutant and puts the file back.
                    stop.set()
                    raise
                for f in futures:
                    f.result()
        if e2e and not args.no_e2e:
            copy = Copy("e2e", files, args.lanes)
            copy.e2e_setup()
            # The tree's own build first: the lanes need its test tools.
            if not copy.e2e_build_ok():
                raise RuntimeError("the tree itself does not build in %s: %s" % (copy.dir, copy.log))
            copy.lanes_up()
            try:
                for m in e2e:
                    report(m, try_e2e(copy, m, portable))
            finally:
                copy.lanes_down()
    except KeyboardInterrupt:
        print("interrupted: the copies are brought back at the next run", file=sys.stderr)
        return 130

    not_run = [m for m in e2e if id(m) not in outcome]
    survivors = [m for m in mutants if outcome.get(id(m)) == "survived"]
    print("\n%d s" % (time.monotonic() - started))
    print("%-12s %6s %6s %8s %8s %6s" % ("folder", "killed", "alive", "no build", "not run", "score"))
    for folder in FOLDERS:
        ms = [m for m in mutants if m["file"].split("/")[0] == folder]
        if not ms:
            continue
        k = sum(outcome.get(id(m)) == "killed" for m in ms)
        s = sum(outcome.get(id(m)) == "survived" for m in ms)
        nb = sum(outcome.get(id(m)) == "no build" for m in ms)
        nr = sum(id(m) not in outcome for m in ms)
        score = "%5.0f%%" % (100.0 * k / (k + s)) if k + s else "     -"
        print("%-12s %6d %6d %8d %8d %s" % (folder, k, s, nb, nr, score))
    if not_run:
        print("\n%d mutants of Windows files and headers not run (--no-e2e)" % len(not_run))
    print("\nsurvived: %d" % len(survivors))
    for m in survivors:
        print("  " + describe(m))
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
