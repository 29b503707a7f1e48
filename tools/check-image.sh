#!/bin/sh
# Fails the build when a product image imports anything but KERNEL32.dll,
# carries TLS or static constructors, or any resource but MANIFEST, or has
# a section both writable and executable.
#   check-image.sh EXE MANIFEST
set -eu
exe=$1 manifest=$2
dump=$(x86_64-w64-mingw32-objdump -p -h "$exe")
dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
if [ "$dlls" != "kernel32.dll " ]; then
  echo "$exe: imports $dlls(only kernel32.dll is allowed)" >&2; exit 1
fi
for section in .tls .ctors .CRT; do
  if printf '%s\n' "$dump" | grep -q "^ *[0-9][0-9]* $section "; then
    echo "$exe: has a $section section" >&2; exit 1
  fi
done
exec /usr/bin/python3 "$(dirname "$0")/pe.py" check "$exe" "$manifest"
