#!/usr/bin/env bash
# Installs what the tests lack, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
./build.sh
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native -j2 "$@"
