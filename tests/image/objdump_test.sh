#!/bin/sh
# objdump -p lists each image's manifest, as a user who looks expects: a
# resource directory whose one type is 24 (RT_MANIFEST), holding the build's
# manifest by its size.
#   objdump_test.sh MANIFEST IMAGE...
set -eu
manifest=$1
shift
size=$(printf '0x%06x' "$(stat -c %s "$manifest")")
status=0
for exe in "$@"; do
  tree=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/^The .rsrc Resource Directory section:/,/^$/p')
  # The type level is the entries indented by three blanks after the offset.
  types=$(printf '%s\n' "$tree" | sed -n 's/^[0-9a-f]*   Entry: ID: \([0-9a-fx]*\),.*/\1/p' | tr '\n' ' ')
  leaves=$(printf '%s\n' "$tree" | sed -n 's/^.* Leaf: .* Size: \([0-9a-fx]*\),.*/\1/p' | tr '\n' ' ')
  if [ "$types" != "0x000018 " ] || [ "$leaves" != "$size " ] || printf "%s\n" "$tree" | grep -q Corrupt; then
    echo "$exe: objdump -p lists resource types '$types' of sizes '$leaves', not the manifest ($size)" >&2
    status=1
  fi
done
exit $status
