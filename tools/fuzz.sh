#!/usr/bin/env bash
# Builds a libFuzzer target of the portable pieces with clang and runs it.
#   tools/fuzz.sh TARGET SECONDS   tests/fuzz/TARGET.cpp for SECONDS
#   tools/fuzz.sh all SECONDS      every target in turn
# The seed corpus tests/fuzz/corpus/TARGET/ is copied first, so a run never
# writes into the source tree; crash inputs land in build/fuzz/TARGET/.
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

src="$root/tests/fuzz/$target.cpp"
[ -f "$src" ] || { echo "no fuzz target $src" >&2; exit 2; }

CXX="${FUZZ_CXX:-clang++}"
FLAGS=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -Wall -Wextra -I"$root/base" -I"$root/shared" -I"$root/tests/fuzz")

# Each target builds in its own folder, so that parallel CTest runs never share
# objects; the lock covers two runs of the same target.
out="$root/build/fuzz/$target"
mkdir -p "$out"
exec 9>"$out/lock"
flock 9

# Portable sources: base/*.cpp and shared/*.cpp without the _win suffix, and the malloc-backed
# memory and platform of the unit tests. They go into an archive so that the target pulls
# in only the objects it uses.
portable=()
for f in "$root"/base/*.cpp "$root"/shared/*.cpp; do
  case "$f" in *_win.cpp) ;; *) portable+=("$f") ;; esac
done
portable+=("$root/tests/unit/native_platform.cpp" "$root/tests/unit/split.cpp")

# Rebuilt only when a source, a header, the flags or the compiler changed.
key="$( { "$CXX" --version; echo "${FLAGS[*]}"
          find "$root/base" "$root/shared" -maxdepth 1 -type f ! -name '*_win.cpp' -print0 | sort -z | xargs -0 cat
          cat "$src" "$root"/tests/fuzz/*.h "$root"/tests/unit/{native_platform.cpp,fake_system.h,native_memory.h,split.cpp,split.h}; } |
        sha256sum | cut -d' ' -f1)"
bin="$out/$target"
if [ ! -x "$bin" ] || [ "$(cat "$out/key" 2>/dev/null)" != "$key" ]; then
  echo "building $target"
  rm -f "$out"/*.o "$out/portable.a" "$out/key"
  pids=()
  for f in "${portable[@]}"; do
    "$CXX" "${FLAGS[@]}" -c "$f" -o "$out/$(basename "$f" .cpp).o" & pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  ar rcs "$out/portable.a" "$out"/*.o
  "$CXX" "${FLAGS[@]}" -Werror "$src" "$out/portable.a" -o "$bin"
  echo "$key" >"$out/key"
fi

# The scratch corpus collects what the run finds; it goes when the run ends.
scratch="$(mktemp -d "$out/corpus.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
if [ -d "$root/tests/fuzz/corpus/$target" ]; then
  cp -r "$root/tests/fuzz/corpus/$target/." "$scratch/"
fi
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$scratch"
