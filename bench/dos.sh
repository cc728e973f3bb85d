#!/usr/bin/env bash
# Times KVL.COM against the DIR that writes its listing, in emulated time:
# DOSBox at a fixed 20,000 cycles a millisecond, so that a run takes as long
# as the work it does, whatever the host is doing. The genuine MS-DOS 4.00
# COMMAND.COM (../shared/msdos4/bin, after VER SET 4 0) is the interpreter.
# PROFILE.COM (bench/dos/) runs each command with the timer at about
# 10 kHz and counts the samples: where the CPU was (KVL.COM's own code by
# function, the interpreter, DOSBox's BIOS) and the DOS calls by function.
#
#   bench/dos.sh                    # 1,200 entries, three rounds
#   KVL_BENCH_ENTRIES=3000 bench/dos.sh
#   KVL_BENCH_RUNS=5 bench/dos.sh
#   KVL_MSDOS4=/path/to/msdos4 bench/dos.sh
#
# Run by hand; emulated time is the same from run to run within a sample or
# two, so a few rounds are enough.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
entries=${KVL_BENCH_ENTRIES:-1200}
runs=${KVL_BENCH_RUNS:-3}
msdos4=${KVL_MSDOS4:-$root/../shared/msdos4}
if [[ ! -f $msdos4/bin/COMMAND.COM ]]; then
  echo "dos.sh: no MS-DOS 4.00 COMMAND.COM in $msdos4/bin (set KVL_MSDOS4)" >&2
  exit 2
fi

source "$root/scripts/jobs.sh"
"$root/scripts/setup.sh" dos
echo "Building the dos preset"
(cd "$root" && cmake --preset dos >/dev/null &&
  cmake --build --preset dos --target kvl profile -j"$KVL_JOBS" >/dev/null)
build=$root/build/dos

scratch=$(mktemp -d /tmp/kvl-dos-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
c=$scratch/c
mkdir -p "$c/FILES"
cp "$build/KVL.COM" "$build/tests/dosbox/PROFILE.COM" "$msdos4/bin/COMMAND.COM" "$c/"

# One in ten of each: the five listed types, two other kinds of file, a
# file without an extension, a subdirectory and one named like an archive;
# 8.3 names, as DOS shows them.
echo "Creating $entries entries"
(
  cd "$c/FILES"
  kinds=(A:.ARJ:1234 L:.LZH:23456 Z:.ZIP:345678 G:.GIF:4567 T:.TXT:100 O:.DOC:0 B:.BAK:77
    N::999 D::/ S:.ZIP:/)
  for ((k = 0; k < entries; ++k)); do
    IFS=: read -r letter extension size <<<"${kinds[k % 10]}"
    name=$letter$(printf %07d $((k / 10)))$extension
    if [[ $size == / ]]; then mkdir "$name"; else truncate -s "$size" "$name"; fi
  done
)

# Each request: the program on its first line, its command tail on the second.
printf 'C:\\COMMAND.COM\r\n/C DIR C:\\FILES >DIRS.LST\r\n' >"$c/DIR.IN"
printf 'C:\\KVL.COM\r\n C:\\FILES\r\n' >"$c/KVL.IN"
{
  printf 'SET COMSPEC=C:\\COMMAND.COM\r\n'
  for ((r = 1; r <= runs; ++r)); do
    printf 'PROFILE DIR\r\nCOPY DIR.OUT DIR%d.OUT\r\nPROFILE KVL\r\nCOPY KVL.OUT KVL%d.OUT\r\n' "$r" "$r"
  done
} >"$c/RUN.BAT"
cat >"$scratch/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=fixed 20000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
xms=true
ems=false
umb=false
[autoexec]
mount c "$c"
c:
ver set 4 0
call RUN.BAT
exit
EOF
echo "Running $runs rounds under DOSBox"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$scratch \
  timeout 600 dosbox -noconsole -conf "$scratch/dosbox.conf" >"$scratch/dosbox.log" 2>&1

python3 "$root/bench/dos/report.py" "$build/kvl.elf" "$c" "$runs" "$entries"
echo "DIRS.KVL: $(wc -l <"$c/DIRS.KVL") lines, sha256 $(sha256sum <"$c/DIRS.KVL" | cut -c1-16)"
