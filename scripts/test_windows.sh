#!/usr/bin/env bash
# Builds kvl.exe and kvlcmd.exe with mingw-w64 and runs their tests under
# wine, in a prefix of the build's own (build/windows/wine-prefix).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
ctest --preset windows -j"$(nproc)"
