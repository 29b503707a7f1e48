#!/usr/bin/env bash
# Installs what the tests lack, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
./build.sh
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# As many tests at once as the machine has cores, and as many again: the e2e tests spend most of
# their time waiting on Wine.
ctest --preset native -j "$(( $(nproc) * 2 ))" "$@"
