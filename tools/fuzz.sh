#!/usr/bin/env bash
# Runs a libFuzzer target of the portable pieces, built by CMake (the fuzz preset, build/fuzz).
#   tools/fuzz.sh TARGET SECONDS   tests/fuzz/TARGET.cpp for SECONDS
#   tools/fuzz.sh all SECONDS      every target in turn
# The seed corpus tests/fuzz/corpus/TARGET/ is copied first, so a run never
# writes into the source tree; crash inputs land in build/fuzz/crashes/TARGET/.
# Exits non-zero on a crash or a failed property.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() { echo "usage: $0 TARGET|all SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
target="$1" seconds="$2"
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

if [ "$target" = all ]; then
  status=0
  for src in "$root"/tests/fuzz/*.cpp; do
    "$0" "$(basename "$src" .cpp)" "$seconds" || status=1
  done
  exit $status
fi
[ -f "$root/tests/fuzz/$target.cpp" ] || { echo "no fuzz target tests/fuzz/$target.cpp" >&2; exit 2; }

# Brought up to date first (a no-op after test.sh); the lock keeps parallel
# runs from building in the same tree at once.
build="$root/build/fuzz"
mkdir -p "$build"
(
  flock 9
  [ -f "$build/CMakeCache.txt" ] || (cd "$root" && cmake --preset fuzz >/dev/null)
  cmake --build "$build" --target "fuzz_$target" >"$build/build-$target.log" 2>&1 ||
    { cat "$build/build-$target.log" >&2; exit 1; }
) 9>"$build/.lock"

out="$build/crashes/$target"
mkdir -p "$out"
# The scratch corpus collects what the run finds; it goes when the run ends.
scratch="$(mktemp -d "$out/corpus.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
if [ -d "$root/tests/fuzz/corpus/$target" ]; then
  cp -r "$root/tests/fuzz/corpus/$target/." "$scratch/"
fi
"$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$scratch"
