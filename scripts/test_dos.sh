#!/usr/bin/env bash
# Builds KVL.COM (the dos preset: g++ -m16 for a 386, the tiny model) with
# the DOS programs its tests use, and runs those tests under headless
# DOSBox (DOSBox's own COMMAND.COM and DIR as the lister, screens from
# dumps of video memory, the package unzipped and run) and on the genuine
# MS-DOS 4.00 of ../shared/msdos4 and FreeDOS 1.3 of ../shared/freedos in a
# headless QEMU (the msdos.* and freedos.* tests), and on MS-DOS 4.00 on
# the emulated 8086 of ../shared/t86 (the CPU check). The test programs
# that start DOSBox and QEMU are host programs: the release build makes
# them. Only this script installs the DOS build's packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source scripts/jobs.sh
scripts/setup.sh dos
cmake --preset release >/dev/null
cmake --build --preset release --target dos_test_drivers -j"$KVL_JOBS"
cmake --preset dos >/dev/null
cmake --build --preset dos -j"$KVL_JOBS"
ctest --preset dos -j"$KVL_JOBS"
size=$(stat -c %s build/dos/KVL.COM)
echo "test_dos: KVL.COM is $size bytes"
