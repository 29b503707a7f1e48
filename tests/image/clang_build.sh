#!/bin/sh
# The programs built with clang and lld (the windows-clang preset), through the same image checks.
set -eu
cd "$(dirname "$0")/../.."
cmake --preset windows-clang >/dev/null
cmake --build --preset windows-clang
