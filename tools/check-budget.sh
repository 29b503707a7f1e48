#!/bin/sh
# Fails the build when a figure outgrows its size budget.
#   check-budget.sh NAME BUDGET FILE [CARRIED...]
# The figure is the size of FILE less the sizes of the CARRIED files that it
# holds (the setup's own part is setup.exe less what it carries).
set -eu
name=$1 budget=$2 file=$3
shift 3
size=$(stat -c %s "$file")
for carried in "$@"; do
  size=$((size - $(stat -c %s "$carried")))
done
if [ "$size" -gt "$budget" ]; then
  echo "$name is $size bytes, over its budget of $budget bytes" >&2
  exit 1
fi
