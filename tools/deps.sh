# Installs the Debian packages named in $@ that are missing. Sourced by build.sh and test.sh.
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# python3: Debian's, which the scripts and the build run as /usr/bin/python3 (the first python3 on
# PATH can be a version manager's shim, a second of processor time at each start).
BUILD_PACKAGES=(cmake ninja-build python3 g++-mingw-w64-x86-64 gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
# A signed build (./build.sh --sign) needs osslsigncode; the tests also make a throwaway certificate.
SIGN_PACKAGES=(osslsigncode)
# unicode-data: the UnicodeData.txt that the lower-case table is generated from;
# python3-pefile: a second reader of the images, which the image tests run.
TEST_PACKAGES=(g++ libgtest-dev python3 python3-pefile wine wine64 xvfb xauth clang lld-14 libclang-rt-14-dev clang-tidy clang-format cppcheck
  "${SIGN_PACKAGES[@]}" openssl unicode-data)

# The schema checker of the workflows in .github/workflows, which the lint runs: npm's package at
# this version, installed into build/npm of the tree (nothing of the system's), once. Debian's nodejs
# and npm where there is no npm (a Node.js of another origin may carry its own, and conflict).
ACTION_VALIDATOR=@action-validator/cli@0.6.0
ACTION_VALIDATOR_BIN=build/npm/node_modules/.bin/action-validator
install_action_validator() {
  local stamp=build/npm/.installed
  [ -x "$ACTION_VALIDATOR_BIN" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$ACTION_VALIDATOR" ] && return 0
  command -v npm >/dev/null || install_missing nodejs npm
  echo "Installing: $ACTION_VALIDATOR"
  mkdir -p build/npm
  npm install --prefix build/npm --no-audit --no-fund --silent "$ACTION_VALIDATOR" >/dev/null
  echo "$ACTION_VALIDATOR" >"$stamp"
}
