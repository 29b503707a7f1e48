#!/usr/bin/env bash
# Builds setup.exe from nothing, from a copy of the tree in another folder, and compares it byte
# for byte with SETUP, the one the build tree made: the same sources give the same image whatever
# folder they are built in and whatever was built there before.
#   tools/check-reproducible.sh SETUP
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SETUP" >&2; exit 2; }
ref=$(realpath -- "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/tree-$RANDOM"
mkdir -p "$dir"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$dir")
# The copy has no history: it gets the time stamp the source tree's commit gives.
cmake -DSOURCE="$src" -DOUT="$work/stamp" -P "$src/cmake/source-date.cmake"
SOURCE_DATE_EPOCH=$(cat "$work/stamp")
export SOURCE_DATE_EPOCH
cmake -S "$dir" -B "$dir/b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$dir/cmake/mingw-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir/b" --target setup >/dev/null
if cmp "$ref" "$dir/b/bin/setup.exe"; then
  echo "setup.exe is reproducible ($(stat -c %s "$ref") bytes)"
else
  echo "a build from $dir differs from $ref" >&2
  exit 1
fi
