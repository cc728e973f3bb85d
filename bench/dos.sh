#!/usr/bin/env bash
# Times KVL.COM against the DIR that writes its listing, in emulated time:
# DOSBox at a fixed 20,000 cycles a millisecond, so that a run takes as long
# as the work it does, whatever the host is doing. The genuine MS-DOS 4.00
# COMMAND.COM (../shared/msdos4/bin, after VER SET 4 0) is the interpreter.
# PROFILE.COM (bench/dos/) runs each command with the timer at about
# 10 kHz and counts the samples: where the CPU was (KVL.COM's own code by
# function, the interpreter, DOSBox's BIOS) and the DOS calls by function.
# The same rounds then run on the genuine MS-DOS 4.00 itself (its boot.img
# in QEMU, time counted in instructions: -icount), where DOS's own kernel,
# not DOSBox's, does the file work on a FAT disk.
#
#   bench/dos.sh                    # 1,200 entries, three rounds
#   KVL_BENCH_ENTRIES=3000 bench/dos.sh
#   KVL_BENCH_RUNS=5 bench/dos.sh
#   KVL_MSDOS4=/path/to/msdos4 bench/dos.sh
#   KVL_BENCH_QEMU=0 bench/dos.sh    # DOSBox only
#   KVL_BENCH_BUILD=/other/build/dos bench/dos.sh   # its KVL.COM and kvl.elf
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
qemu=${KVL_BENCH_QEMU:-1}
if ((qemu)); then "$root/scripts/setup.sh" dos dosbench; else "$root/scripts/setup.sh" dos; fi
echo "Building the dos preset"
(cd "$root" && cmake --preset dos >/dev/null &&
  cmake --build --preset dos --target kvl profile -j"$KVL_JOBS" >/dev/null)
build=${KVL_BENCH_BUILD:-$root/build/dos}

scratch=$(mktemp -d /tmp/kvl-dos-bench.XXXXXX)
[[ -n ${KVL_BENCH_KEEP:-} ]] || trap 'rm -rf "$scratch"' EXIT
c=$scratch/c
mkdir -p "$c/FILES"
cp "$build/KVL.COM" "$root/build/dos/tests/dosbox/PROFILE.COM" "$msdos4/bin/COMMAND.COM" "$c/"

# One in ten of each: the five listed types, two other kinds of file, a
# file without an extension, a subdirectory and one named like an archive;
# 8.3 names, as DOS shows them; small enough for the genuine DOS's disk.
echo "Creating $entries entries"
(
  cd "$c/FILES"
  kinds=(A:.ARJ:1234 L:.LZH:2345 Z:.ZIP:3456 G:.GIF:4567 T:.TXT:100 O:.DOC:0 B:.BAK:77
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

echo
echo "== DOSBox 0.74, cycles=fixed 20000 (50 ns an instruction)"
python3 "$root/bench/dos/report.py" "$build/kvl.elf" "$c" "$runs" "$entries" DOSBox
echo "DIRS.KVL: $(wc -l <"$c/DIRS.KVL") lines, sha256 $(sha256sum <"$c/DIRS.KVL" | cut -c1-16)"
((qemu)) || exit 0

# -- the genuine MS-DOS 4.00 ----------------------------------------------------
# Drive C: as DOS 4 takes it (../shared/msdos4/README.md): a 32 MiB disk of
# 65 x 16 x 63, one FAT16 partition of type 04h at sector 63, the boot
# record's OEM name MSDOS4.0. Its AUTOEXEC.BAT calls C:\RUN.BAT, then QUIT
# ends QEMU.
g=$scratch/genuine
mkdir -p "$g/out"
hd=$g/hd.img
python3 - "$hd" <<'PY'
import struct, sys
C, H, S = 65, 16, 63
start, size = S, C * H * S - S
def chs(lba):
    c, r = divmod(lba, H * S)
    h, s = divmod(r, S)
    return bytes([h, ((c >> 2) & 0xC0) | (s + 1), c & 0xFF])
mbr = bytearray(512)
mbr[446:462] = bytes([0x80]) + chs(start) + bytes([0x04]) + chs(start + size - 1) + struct.pack("<II", start, size)
mbr[510:512] = b"\x55\xaa"
with open(sys.argv[1], "wb") as f:
    f.write(mbr)
    f.truncate(C * H * S * 512)
PY
mkfs.fat -a -F 16 -R 1 -f 2 -r 512 -M 0xF8 -h 63 -g 16/63 --offset 63 -i 20260101 "$hd" \
  $(((65 * 16 * 63 - 63) / 2)) >/dev/null
printf 'MSDOS4.0' | dd of="$hd" bs=1 seek=$((63 * 512 + 3)) conv=notrunc status=none
export MTOOLS_SKIP_CHECK=1
disk=(-i "$hd@@$((63 * 512))")
mcopy "${disk[@]}" "$c/KVL.COM" "$c/PROFILE.COM" "$c/COMMAND.COM" "$c/DIR.IN" "$c/KVL.IN" ::
mcopy "${disk[@]}" -s "$c/FILES" ::FILES
{ printf 'C:\r\nCD \\\r\n'; sed 's/^COPY \(.*\)\r$/COPY \1 >NUL\r/' "$c/RUN.BAT"; } |
  mcopy "${disk[@]}" - ::RUN.BAT
echo "Running $runs rounds on MS-DOS 4.00 in QEMU"
timeout 600 qemu-system-i386 -display none -m 16 -cpu 486 -net none -boot a \
  -icount shift=5,align=off,sleep=off \
  -drive "if=floppy,index=0,format=raw,file=$msdos4/boot.img,snapshot=on" \
  -drive "if=ide,index=0,media=disk,format=raw,file=$hd" \
  -device isa-debug-exit,iobase=0xf4,iosize=0x04 >"$g/qemu.log" 2>&1 || true
mcopy "${disk[@]}" -n ::DIR*.OUT ::KVL*.OUT ::DIRS.KVL "$g/out/"
echo
echo "== MS-DOS 4.00 in QEMU, -icount shift=5 (32 ns an instruction)"
python3 "$root/bench/dos/report.py" "$build/kvl.elf" "$g/out" "$runs" "$entries" "MS-DOS 4.00"
echo "DIRS.KVL: $(wc -l <"$g/out/DIRS.KVL") lines, sha256 $(sha256sum <"$g/out/DIRS.KVL" | cut -c1-16)"
