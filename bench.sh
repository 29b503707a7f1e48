#!/usr/bin/env bash
# The benchmark: sizes of the three programs and of setup.exe against the same
# installer built with NSIS, and times under Wine against NSIS and against floors.
# Writes docs/performance.md. Measures only; asserts nothing about time.
# BENCH_RUNS sets the number of counted runs of each program (default 11).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
# What the Wine bench needs, and NSIS for the peer.
install_missing "${BUILD_PACKAGES[@]}" python3 wine wine64 xvfb xauth nsis
./build.sh

out=build/bench
export VARNO_E2E_WORK="$PWD/$out/e2e"
mkdir -p "$out"
# Whatever happens, no Xvfb or wineserver of the bench's is left running.
trap '/usr/bin/python3 tests/e2e/wine_session.py down' EXIT

# The same installer with NSIS, solid LZMA and uncompressed, its names and
# texts from the tests' oracle (bench/nsis.py).
/usr/bin/python3 bench/nsis.py

# run.py has CMake build the floors in build/windows (bench/floors.py): the
# install and uninstall floors need the Wine user's folders.
/usr/bin/python3 bench/run.py
