# The installed file names, read from their one definition in shared/product.h
# as CMake reads them. Sourced by build.sh, bench.sh and tools/make-icon.sh.
#   product_file LAUNCHER_FILE_NAME   prints "Varno Tavik Razazo.exe"
product_file() {
  local root name
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  name=$(sed -n "s/^#define $1 \"\([^\"]*\)\"$/\1/p" "$root/shared/product.h")
  [ -n "$name" ] || { echo "shared/product.h defines no $1" >&2; return 1; }
  printf '%s\n' "$name"
}
