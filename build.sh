#!/usr/bin/env bash
# Installs what the build lacks and builds out/setup.exe with the two programs it carries.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}"
cmake --preset windows >/dev/null
cmake --build --preset windows
for f in "build/windows/bin/Varno Tavik Razazo.exe" build/windows/bin/Uninstall.exe out/setup.exe; do
  printf '%8d bytes  %s\n' "$(stat -c %s "$f")" "$(basename "$f")"
done
