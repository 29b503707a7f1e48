#!/bin/sh
# base/lowercase_table.inc is what tools/gen-lowercase.py makes from Debian's Unicode data.
#   check-lowercase.sh OUT   (OUT: where the generated table is written)
set -eu
[ $# -eq 1 ] || { echo "usage: $0 OUT" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 "$src/tools/gen-lowercase.py" /usr/share/unicode/UnicodeData.txt "$1"
diff -u "$src/base/lowercase_table.inc" "$1"
