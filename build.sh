#!/usr/bin/env bash
# Installs what the build lacks and builds out/setup.exe with the two programs it carries.
#   ./build.sh
#   ./build.sh --sign PKCS12 (--password-file FILE | --password-env NAME) [--timestamp URL]
# The second builds a signed release in build/windows-signed and installs out/signed/setup.exe.
set -euo pipefail
cd "$(dirname "$0")"
usage() {
  echo "usage: $0 [--sign PKCS12 (--password-file FILE | --password-env NAME) [--timestamp URL]]" >&2
  exit 2
}
pkcs12= passfile= passenv= timestamp=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --sign) pkcs12=$(realpath -- "$2") ;;
    --password-file) passfile=$(realpath -- "$2") ;;
    --password-env) passenv=$2 ;;
    --timestamp) timestamp=$2 ;;
    *) usage ;;
  esac
  shift 2
done
. tools/deps.sh
. tools/names.sh
launcher=$(product_file LAUNCHER_FILE_NAME) uninstaller=$(product_file UNINSTALLER_FILE_NAME)
if [ -z "$pkcs12" ]; then
  [ -z "$passfile$passenv$timestamp" ] || usage
  install_missing "${BUILD_PACKAGES[@]}"
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  cmake --install build/windows >/dev/null
  bin=build/windows/bin setup=out/setup.exe
else
  # An earlier release's setup.exe goes first: a run that fails leaves none.
  rm -f out/signed/setup.exe
  install_missing "${BUILD_PACKAGES[@]}" "${SIGN_PACKAGES[@]}"
  # Every setting given each time, so that none is left from an earlier run.
  cmake --preset windows-signed -DVARNO_SIGN_PKCS12="$pkcs12" -DVARNO_SIGN_PASSWORD_FILE="$passfile" \
    -DVARNO_SIGN_PASSWORD_ENV="$passenv" -DVARNO_SIGN_TIMESTAMP_URL="$timestamp" >/dev/null
  cmake --build --preset windows-signed
  cmake --install build/windows-signed >/dev/null
  bin=build/windows-signed/bin setup=out/signed/setup.exe
fi
for f in "$bin/$launcher" "$bin/$uninstaller" "$setup"; do
  printf '%8d bytes  %s\n' "$(stat -c %s "$f")" "$(basename "$f")"
done
[ -z "$pkcs12" ] || echo "signed: $setup"
