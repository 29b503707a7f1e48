#!/usr/bin/env bash
# Installs what the tests lack, builds everything and runs every test through CTest: the "all"
# workflow preset (the native build, which builds the windows and fuzz presets too, then its tests).
#   ./test.sh          everything
#   ./test.sh ARGS...  the same build, then CTest with ARGS (-R REGEX, -L, --rerun-failed, ...)
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
install_action_validator
# Unless CTEST_PARALLEL_LEVEL says otherwise, as many tests at once as the machine has cores, twice,
# and one more: the e2e tests in their Wine lanes (two per core up to eight, mostly waiting on Wine)
# and clang-tidy on every core beside them, and on more than two cores the builds and the other
# tests too. On two cores, seven at once took no less time.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(( $(nproc) * 2 + 1 ))}
if [ $# -eq 0 ]; then
  exec cmake --workflow --preset all
fi
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native "$@"
