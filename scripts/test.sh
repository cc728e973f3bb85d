#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, end-to-end and terminal
# tests of the release build, then the installed files and the package.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)"
tests/packaging/check_install.sh build/release
scripts/test_windows.sh
