#!/usr/bin/env bash
# Sets up, builds and runs every test: the source format, the layers (and
# shared code built without exceptions), the unit,
# end-to-end and terminal tests of the release build, the installed files
# and the package, then the Windows build and its tests under wine, then
# KVL.COM and its tests under DOSBox.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source scripts/jobs.sh
scripts/setup.sh linux
scripts/check_format.sh
scripts/check_layers.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$KVL_JOBS"
ctest --preset release -j"$KVL_JOBS"
tests/packaging/check_install.sh build/release
tests/scripts/check_try.sh
scripts/test_windows.sh
scripts/test_dos.sh
