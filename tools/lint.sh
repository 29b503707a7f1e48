#!/usr/bin/env bash
# Static analysis of the whole tree; exits non-zero on any finding.
#   tools/lint.sh tidy       clang-tidy with .clang-tidy
#   tools/lint.sh cppcheck   cppcheck
#   tools/lint.sh format     clang-format with .clang-format: every tracked C++ file as it would write it
#   tools/lint.sh workflows  every workflow in .github/workflows against the workflow schema
#                            (action-validator, which test.sh installs into build/npm)
# Both read the compile databases that CMake writes for the windows, native and
# fuzz presets, so configure those first (test.sh does). clang-tidy's checks are
# .clang-tidy's, and tests/.clang-tidy's and bench/.clang-tidy's for the code there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
usage() { echo "usage: $0 tidy|cppcheck|format|workflows" >&2; exit 2; }

# One clang-tidy run, started by xargs below: "DATABASE FILE LOG" in $2,
# tab-separated. Its output goes to a log of its own, so that parallel runs
# never mix their lines.
if [ "${1:-}" = _tidy-file ]; then
  IFS=$'\t' read -r db file log <<<"$2"
  exec clang-tidy --quiet -p "$db" "$file" >"$log" 2>&1
fi

[ $# -eq 1 ] || usage
case "$1" in tidy|cppcheck|format|workflows) ;; *) usage ;; esac
if [ "$1" = workflows ]; then
  cd "$root"
  validator=build/npm/node_modules/.bin/action-validator
  [ -x "$validator" ] || { echo "$validator missing: run ./test.sh, which installs it" >&2; exit 2; }
  files=(.github/workflows/*.yml)
  [ -e "${files[0]}" ] || { echo "no workflow in .github/workflows" >&2; exit 1; }
  for f in "${files[@]}"; do "$validator" "$f" || { echo "$f: findings above" >&2; exit 1; }; done
  echo "action-validator: ${#files[@]} workflow(s) as the schema wants them"
  exit 0
fi
if [ "$1" = format ]; then
  cd "$root"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
  echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files as .clang-format writes them"
  exit 0
fi
# A folder for each tool, since CTest runs the two at once.
out="$root/build/lint/$1"
for db in "$root"/build/{windows,native,fuzz}/compile_commands.json; do
  [ -f "$db" ] || { echo "$db missing: run cmake --preset windows, native and fuzz first" >&2; exit 2; }
done
mkdir -p "$out"

# The C++ headers of the MinGW g++ (clang does not find them under a version
# folder such as 12-win32), as the compiler itself lists them.
mingw_cxx_includes() {
  echo | x86_64-w64-mingw32-g++ -xc++ -E -v - 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | grep '/c++' | sed 's/^ *//'
}

# The databases for clang-tidy, each file in one of them:
#   native:        the native build (the portable pieces and the unit tests),
#                  from build/native;
#   build/fuzz:    the fuzz targets;
#   windows:       what only the Windows build compiles (*_win.cpp, the program
#                  mains, the test tools, the bench's floors), from build/windows
#                  made fit for clang: for the MinGW target, without GCC-only
#                  flags, with the MinGW headers and none of the host's.
# The test files that the build compiles with a precompiled header (the unit
# tests' gtest, the test tools' windows.h) are read with the same header, made
# by clang (which reads no GCC .gch) before any clang-tidy run: each is read as
# the build compiles it, and those system headers are parsed once, not once a
# file. The product's code is read as it stands, its own includes alone, without
# its precompiled win.h: clang-tidy sees the macros of a precompiled header in
# no file, and win.h is the product's own.
# Also written: the file lists for cppcheck, by platform.
make_lists() {
  /usr/bin/python3 - "$root" "$out" "$1" $(mingw_cxx_includes) <<'EOF'
import json, os, shlex, subprocess, sys
root, out, tool, cxx_includes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]

def load(preset):
    db = []
    for e in json.load(open(os.path.join(root, "build", preset, "compile_commands.json"))):
        if not e["file"].endswith(".cpp"):
            continue
        if os.path.relpath(e["file"], root).split(os.sep)[0] == "build":  # copies the build makes, linted as sources
            continue
        if not os.path.exists(e["file"]):  # a database older than the tree
            print(f"lint: skipped {e['file']}: not on disk (reconfigure {preset})", file=sys.stderr)
            continue
        db.append(e)
    return db

def is_test(path):  # test and bench tools
    return os.path.relpath(path, root).split(os.sep)[0] in ("tests", "bench")

pchs = {}  # the build's header (cmake_pch.hxx) -> clang's .pch of it, and the command that makes it

def with_clang_pch(args, file):
    """A test file's command with clang's .pch of the build's precompiled header in place of the
    header, the .pch made with the flags of the first command that uses it (clang refuses a .pch
    made with other language options or macros, so a file it does not fit fails loudly); a product
    file's without the header."""
    for i, a in enumerate(args[:-1]):
        if a == "-include" and os.path.basename(args[i + 1]) == "cmake_pch.hxx":
            if not is_test(file):
                return args[:i] + args[i + 2:]
            header = args[i + 1]
            pch = os.path.join(out, "pch", os.path.relpath(header, root).replace(os.sep, "_") + ".pch")
            if header not in pchs:
                flags = args[1:i] + args[i + 2:]
                for option in ("-o", "-c"):  # the object and the source
                    j = flags.index(option)
                    del flags[j:j + 2]
                pchs[header] = (pch, ["clang++"] + flags + ["-x", "c++-header", pch[:-4] + ".hxx", "-o", pch])
            return args[:i] + ["-include-pch", pch] + args[i + 2:]
    return args

def build_pchs():
    os.makedirs(os.path.join(out, "pch"), exist_ok=True)
    runs = []
    for header, (pch, cmd) in pchs.items():
        # The header included, not the one compiled: it holds a pragma for included files alone, and
        # clang, given it with -include, would take the GCC .gch beside it.
        with open(pch[:-4] + ".hxx", "w") as f:
            f.write(f'#include "{header}"\n')
        runs.append((cmd, subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)))
    for cmd, run in runs:
        said = run.communicate()[0]
        if run.returncode != 0:
            sys.exit(f"lint: no precompiled header from {shlex.join(cmd)}\n{said}")

native = [dict(e, command=shlex.join(with_clang_pch([a for a in shlex.split(e["command"]) if a != "-Winvalid-pch"],
                                                   e["file"])))
          for e in load("native")]
seen = {os.path.realpath(e["file"]) for e in native}
fuzz = [e for e in load("fuzz") if os.path.realpath(e["file"]) not in seen]
seen |= {os.path.realpath(e["file"]) for e in fuzz}

gcc_only = {"-fno-tree-loop-distribute-patterns", "-fno-early-inlining", "-mincoming-stack-boundary=4",
            "-malign-data=abi"}
windows = []
for e in load("windows"):
    if os.path.realpath(e["file"]) in seen:
        continue
    seen.add(os.path.realpath(e["file"]))
    args = [a for a in shlex.split(e["command"]) if a not in gcc_only and a != "-Winvalid-pch"]
    args[1:1] = ["--target=x86_64-w64-mingw32", "--sysroot=/usr/x86_64-w64-mingw32"] + \
                [f for d in cxx_includes for f in ("-isystem", d)]
    windows.append({"directory": e["directory"], "file": e["file"], "command": shlex.join(with_clang_pch(args, e["file"]))})
for name, entries in (("native", native), ("windows", windows)):
    os.makedirs(os.path.join(out, name), exist_ok=True)
    json.dump(entries, open(os.path.join(out, name, "compile_commands.json"), "w"), indent=1)

if tool == "tidy":
    build_pchs()

jobs = []
for db, entries in ((os.path.join(out, "native"), native), (os.path.join(root, "build", "fuzz"), fuzz),
                    (os.path.join(out, "windows"), windows)):
    jobs += [(db, e["file"], os.path.join(out, "logs", os.path.relpath(e["file"], root).replace(os.sep, "_") + ".log"))
             for e in entries]
# The product's files, which the analyser goes through (the slowest), first, so that the cores
# end together.
jobs.sort(key=lambda j: is_test(j[1]))
with open(os.path.join(out, "tidy-jobs"), "w") as f:
    f.write("".join("\t".join(j) + "\n" for j in jobs))

# cppcheck: the shipped code as win64, the portable code and its tests as
# unix64, where the unit tests run.
product = [e["file"] for e in native + windows if not is_test(e["file"])]
tests_windows = [e["file"] for e in windows if is_test(e["file"])]
with open(os.path.join(out, "cppcheck-win64"), "w") as f:
    f.write("".join(p + "\n" for p in product + tests_windows))
with open(os.path.join(out, "cppcheck-unix64"), "w") as f:
    f.write("".join(e["file"] + "\n" for e in native + fuzz))
EOF
}

# clang-tidy prints a count of the warnings it suppressed (those in system
# headers) even with --quiet; only findings are shown.
noise='^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing'

tidy() {
  rm -rf "$out/logs" && mkdir -p "$out/logs"
  local status=0
  xargs -P "$jobs" -d '\n' -n 1 bash "$root/tools/lint.sh" _tidy-file <"$out/tidy-jobs" || status=1
  cat "$out"/logs/*.log | grep -v -E "$noise" || true
  if [ $status -eq 0 ]; then
    echo "clang-tidy: $(wc -l <"$out/tidy-jobs") files, no findings"
  else
    echo "clang-tidy: findings above" >&2
  fi
  return $status
}

cppcheck_run() {
  local common=(--enable=warning,performance,portability --std=c++17 --inline-suppr --error-exitcode=1
                --quiet -j "$jobs" -I "$root/base" -I "$root/shared" -I "$root/setup" -I "$root/launcher"
                -I "$root/uninstaller")
  local status=0
  cppcheck "${common[@]}" --platform=win64 --library=windows --file-list="$out/cppcheck-win64" || status=1
  cppcheck "${common[@]}" --platform=unix64 --library=googletest -I "$root/tests/fuzz" \
    --file-list="$out/cppcheck-unix64" || status=1
  if [ $status -eq 0 ]; then
    echo "cppcheck: $(cat "$out"/cppcheck-{win64,unix64} | sort -u | wc -l) files, no findings"
  else
    echo "cppcheck: findings above" >&2
  fi
  return $status
}

make_lists "$1"
case "$1" in
  tidy) tidy ;;
  cppcheck) cppcheck_run ;;
esac
