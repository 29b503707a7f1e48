#!/usr/bin/env bash
# Builds the Windows programs twice from scratch, from two copies of the tree in different
# folders, and compares the two setup.exe byte for byte.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1 2; do
  dir="$work/tree-$n-$RANDOM"
  mkdir -p "$dir"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$dir")
  cmake -S "$dir" -B "$dir/b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$dir/tools/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "$dir/b" --target setup >/dev/null
  cp "$dir/out/setup.exe" "$work/setup-$n.exe"
done
if cmp "$work/setup-1.exe" "$work/setup-2.exe"; then
  echo "setup.exe is reproducible ($(stat -c %s "$work/setup-1.exe") bytes)"
else
  echo "the two builds differ" >&2
  exit 1
fi
