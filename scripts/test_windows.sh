#!/usr/bin/env bash
# Builds kvl.exe and kvlcmd.exe with mingw-w64, runs their tests under wine
# in a prefix of the build's own (build/windows/wine-prefix), and checks the
# ZIP package. The screen tests run the release build's terminal harness
# (wine_console_tests), which this script builds first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source scripts/jobs.sh
scripts/setup.sh windows
cmake --preset release >/dev/null
cmake --build --preset release --target wine_console_tests -j"$KVL_JOBS"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$KVL_JOBS"
# The prefix's server is kept between wine processes; whatever happens, it
# is ended with the run (for this prefix only).
prefix=$top/build/windows/wine-prefix
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -f "$prefix.server"' EXIT
tests/packaging/check_windows_zip.sh build/windows
ctest --preset windows -j"$KVL_JOBS"
