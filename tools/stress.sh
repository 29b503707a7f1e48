#!/usr/bin/env bash
# The e2e suite under load: RUNS runs in a row (10 by default), each with a neighbour on the same
# cores (the cores this shell may use, as nproc counts them), and no retry.
#   tools/stress.sh [--neighbour busy|suite] [RUNS]
#   busy   stress-ng --cpu N beside each run (the default)
#   suite  another copy of the e2e suite, run over and over beside each run: a clone of this
#          commit in build/stress-neighbour, built there, with its own build tree, Wine lanes,
#          prefixes and displays, as another checkout on the same machine has. It is cloned and
#          built again when HEAD has moved; what it saw is kept, not counted.
# Each run's CTest output is kept in build/stress/run-K.log, and a failed run's e2e folders (each
# case's results, the driver's and the wineservers' logs, which the next run overwrites) in
# build/stress/run-K/; with the suite, its runs' output in build/stress/neighbour-K-*.log. The
# summary names every test that failed. Two kinds side by side on disjoint cores:
#   taskset -c 4,5 tools/stress.sh --neighbour busy & taskset -c 6,7 tools/stress.sh --neighbour suite
# need two checkouts: each run clears build/stress of its own tree.
# Run ./test.sh (or the native build) first: this builds nothing of this tree.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
neighbour=busy
if [ "${1:-}" = --neighbour ]; then
  neighbour=${2:-}
  shift 2 || true
fi
runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ && "$neighbour" =~ ^(busy|suite)$ ]] ||
  { echo "usage: $0 [--neighbour busy|suite] [RUNS]" >&2; exit 2; }
[ "$neighbour" = busy ] && install_missing stress-ng
cores=$(nproc)
out=build/stress
rm -rf "$out"
mkdir -p "$out"

other=$PWD/build/stress-neighbour
other_e2e=$other/build/native/e2e
if [ "$neighbour" = suite ]; then
  head=$(git rev-parse HEAD)
  if [ "$(git -C "$other" rev-parse HEAD 2>/dev/null || true)" != "$head" ] || [ ! -f "$other/out/setup.exe" ]; then
    rm -rf "$other"
    git clone -q --no-local . "$other"
    git -C "$other" checkout -q --detach "$head"
    # What its e2e tests use: the Windows build, and a native tree configured for its lanes.
    (cd "$other" && cmake --preset windows >/dev/null && cmake --build --preset windows >/dev/null &&
      cmake --install build/windows >/dev/null &&
      cmake --preset native -DVARNO_PRESETS=OFF >/dev/null) >"$out/neighbour-build.log" 2>&1 ||
      { echo "the neighbour did not build: $out/neighbour-build.log" >&2; exit 1; }
  fi
fi

start_neighbour() {
  # In a session of its own, as another job's would be. Beside processes of the suite's own
  # session, the kernel can keep the ones Wine starts in new sessions (a child started windowless,
  # conhost.exe) off the processor for tens of seconds.
  if [ "$neighbour" = busy ]; then
    setsid stress-ng --cpu "$cores" --quiet &
  else
    # Its signed tests build into a tree next to its own; they are left out.
    setsid bash -c 'cd "$1" || exit 1; n=0; while :; do n=$((n + 1));
      ctest --preset native -j "$2" -R "^e2e\." -E "^e2e\.signed\." >"$3-$n.log" 2>&1; done' \
      neighbour "$other" "$((cores * 2))" "$PWD/$out/neighbour-$1" &
  fi
  busy=$!
}

stop_neighbour() {
  [ -n "$busy" ] || return 0
  kill -- "-$busy" 2>/dev/null || true
  wait "$busy" 2>/dev/null || true
  busy=
  # Cut short, its suite did not stop its lanes.
  if [ "$neighbour" = suite ]; then
    VARNO_E2E_WORK=$other_e2e /usr/bin/python3 "$other/tests/e2e/wine_session.py" down >/dev/null 2>&1 || true
  fi
}

busy=
trap stop_neighbour EXIT
failed=0
for k in $(seq 1 "$runs"); do
  start_neighbour "$k"
  start=$(date +%s)
  if ctest --preset native -j "$((cores * 2))" -R '^e2e\.' >"$out/run-$k.log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed=$((failed + 1))
    mkdir -p "$out/run-$k"
    tar -C build/native/e2e --exclude=prefix -cf - . | tar -C "$out/run-$k" -xf -
  fi
  stop_neighbour
  seen=
  if [ "$neighbour" = suite ]; then
    whole=$(cat "$out"/neighbour-"$k"-*.log | grep -cE '^[0-9]+% tests passed' || true)
    bad=$(cat "$out"/neighbour-"$k"-*.log | grep -cE '\*\*\*' || true)
    seen="; neighbour: $whole whole runs, $bad tests failed"
  fi
  echo "run $k/$runs: $result in $(( $(date +%s) - start )) s" \
    "$(grep -E '^[0-9]+% tests passed' "$out/run-$k.log" || true)$seen"
  grep -E '\((Failed|Timeout|Not Run)\)|\*\*\*' "$out/run-$k.log" | sed 's/^/    /' || true
done
echo "$((runs - failed)) of $runs runs passed beside the $neighbour neighbour"
[ "$failed" -eq 0 ]
