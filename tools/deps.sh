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
