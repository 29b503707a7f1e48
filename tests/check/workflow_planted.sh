#!/usr/bin/env bash
# The workflow schema check catches a fault of each kind planted in a copy of the workflow: a
# misspelt key, an unknown event, a job that needs one that does not exist, a step that is neither
# an action nor a command, and a number that is a word.
#   workflow_planted.sh ROOT
set -euo pipefail
root=$1
validator=$root/build/npm/node_modules/.bin/action-validator
workflow=$root/.github/workflows/windows-check.yml
[ -x "$validator" ] || { echo "$validator missing: run ./test.sh, which installs it" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$validator" "$workflow" >/dev/null || { echo "the workflow itself fails the check" >&2; exit 1; }
status=0
while IFS='|' read -r label from to; do
  grep -q -- "$from" "$workflow" || { echo "$label: '$from' is not in the workflow" >&2; status=1; continue; }
  sed "s|$from|$to|" "$workflow" >"$work/$label.yml"
  if "$validator" "$work/$label.yml" >/dev/null 2>&1; then
    echo "$label: not caught" >&2
    status=1
  else
    echo "$label: caught"
  fi
done <<'TABLE'
misspelt-key|^    runs-on: ubuntu-latest|    run-on: ubuntu-latest
unknown-event|^  push:|  pushed:
missing-needed-job|^    needs: build|    needs: built
neither-action-nor-command|^      - uses: actions/checkout@v4|      - usess: actions/checkout@v4
word-for-number|timeout-minutes: 20|timeout-minutes: twenty
TABLE
exit $status
