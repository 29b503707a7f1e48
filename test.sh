#!/usr/bin/env bash
# Installs what the tests lack, builds everything and runs every test through CTest: the "all"
# workflow preset (the native build, which builds the windows and fuzz presets too, then its tests).
#   ./test.sh          everything
#   ./test.sh ARGS...  the same build, then CTest with ARGS (-R REGEX, -L, --rerun-failed, ...)
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# Three tests at once for each core: the e2e tests, in their two Wine lanes per core, spend most of
# their time waiting on Wine, and the lint takes the cores beside them.
export CTEST_PARALLEL_LEVEL=$(( $(nproc) * 3 ))
if [ $# -eq 0 ]; then
  exec cmake --workflow --preset all
fi
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native "$@"
