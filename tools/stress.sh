#!/usr/bin/env bash
# The e2e suite under load: RUNS runs in a row (10 by default), each with `stress-ng --cpu N` busy
# beside it (N = the cores this shell may use, as nproc counts them), and no retry. Each run's
# CTest output is kept in build/stress/run-K.log, and a failed run's e2e folders (each case's results
# and the driver's logs, which the next run overwrites) in build/stress/run-K/; the summary names
# every test that failed.
#   tools/stress.sh [RUNS]
# Run ./test.sh (or the native build) first: this builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
install_missing stress-ng
runs=${1:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
cores=$(nproc)
out=build/stress
rm -rf "$out"
mkdir -p "$out"
stress=
trap '[ -z "$stress" ] || kill "$stress" 2>/dev/null || true' EXIT
failed=0
for k in $(seq 1 "$runs"); do
  # The busy processes are another job's, in a session of their own as another job's would be.
  # Beside processes of the suite's own session, the kernel can keep the ones Wine starts in new
  # sessions (a child started windowless, conhost.exe) off the processor for tens of seconds.
  setsid stress-ng --cpu "$cores" --quiet & stress=$!
  start=$(date +%s)
  if ctest --preset native -j "$((cores * 2))" -R '^e2e\.' >"$out/run-$k.log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed=$((failed + 1))
    mkdir -p "$out/run-$k"
    tar -C build/native/e2e --exclude=prefix -cf - . | tar -C "$out/run-$k" -xf -
  fi
  kill "$stress" && wait "$stress" 2>/dev/null || true
  stress=
  echo "run $k/$runs: $result in $(( $(date +%s) - start )) s" \
    "$(grep -E '^[0-9]+% tests passed' "$out/run-$k.log" || true)"
  grep -E '\((Failed|Timeout|Not Run)\)|\*\*\*' "$out/run-$k.log" | sed 's/^/    /' || true
done
echo "$((runs - failed)) of $runs runs passed"
[ "$failed" -eq 0 ]
