#!/bin/sh
# The size check itself, on FILE:
#   check_budget_test.sh over CHECK FILE     a byte over fails with the figure named; at the budget passes
#   check_budget_test.sh carried CHECK FILE  the carried files are taken off the figure
set -u
[ $# -eq 3 ] || { echo "usage: $0 over|carried CHECK FILE" >&2; exit 2; }
mode=$1 check=$2 file=$3
case $mode in
  over)
    n=$(wc -c < "$file")
    if out=$("$check" 'the icon' $((n - 1)) "$file" 2>&1); then
      echo "a figure over its budget passed"; exit 1
    fi
    [ "$out" = "the icon is $n bytes, over its budget of $((n - 1)) bytes" ] || { echo "$out"; exit 1; }
    "$check" 'the icon' "$n" "$file" ;;
  carried)
    out=$("$check" 'the part' 0 "$file" "$file" 2>&1) || { echo "$out"; exit 1; }
    if "$check" 'the part' 0 "$file" 2>/dev/null; then
      echo "a figure over its budget passed"; exit 1
    fi ;;
  *) echo "usage: $0 over|carried CHECK FILE" >&2; exit 2 ;;
esac
