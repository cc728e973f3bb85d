#!/usr/bin/env bash
# KVL.COM on an 8086: t86 (the MS-DOS 4.00 floppy on an emulated 8086 that
# stops at the first opcode the 8086 lacks) runs it twice, once in a folder
# holding an earlier listing and list file, output redirected, once in an
# empty one on the console. Each run must say "KVL needs a 386 or later.",
# end with errorlevel 1, execute no later opcode and leave every file as it
# was. The code from the start up to the message must be 8086 code in the
# program file as well, for the paths an 8086 does not take (a 286's).
#
#   refusal.sh T86_FOLDER KVL.COM KVL.ELF
set -uo pipefail
t86=$1 kvl=$2 elf=$3
if [ ! -d "$t86" ]; then
  echo "[  SKIPPED ] t86.Refusal: no 8086 test host at $t86"
  exit 0
fi
image=$t86/boot.img
[ -f "$image" ] || image=$t86/../msdos4/boot.img
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The test host's folder is read-only: t86 is built in a copy.
cp -r --no-preserve=mode "$t86/." "$scratch/t86"
if ! bash "$scratch/t86/build.sh" >"$scratch/build.log" 2>&1; then
  echo "FAIL: t86 does not build:"
  cat "$scratch/build.log"
  exit 1
fi

mkdir -p "$scratch/FILES" "$scratch/WORK"
: >"$scratch/FILES/A.ZIP"
printf 'earlier list\r\n' >"$scratch/WORK/DIRS.KVL"
printf 'A        ZIP         0 01-01-27  12:00a\r\n' >"$scratch/WORK/DIRS.LST"
cp -r "$scratch/WORK" "$scratch/WORK.BEFORE"

# ERRORLEVEL into a file: the ECHO lines stand alone, reached by GOTO
# (IF ... ECHO x >F would make F even when false).
with_status() {
  local label=$2
  printf '%s\r\n' "$1" \
    "if errorlevel 2 goto ${label}2" "if errorlevel 1 goto ${label}1" \
    "echo 0>C:\\$label.ST" "goto ${label}E" \
    ":${label}2" "echo 2+>C:\\$label.ST" "goto ${label}E" \
    ":${label}1" "echo 1>C:\\$label.ST" ":${label}E"
}
{
  printf 'CD \\WORK\r\n'
  with_status 'C:\KVL.COM C:\FILES >C:\WORK.OUT' WORK
  printf 'CD \\\r\nMD EMPTY\r\nCD \\EMPTY\r\n'
  with_status 'C:\KVL.COM C:\FILES' EMPTY
  printf 'CD \\\r\n'
} >"$scratch/RUN.BAT"

out=$scratch/out
rc=0
bash "$scratch/t86/run.sh" -i "$image" -o "$out" -t 60 -f "$scratch/FILES" -f "$scratch/WORK" \
  "$kvl" "$scratch/RUN.BAT" || rc=$?
case $rc in
  0) ;;
  86) fail "an opcode the 8086 lacks: $(head -1 "$out/t86.err")" ;;
  124) fail "the session did not end within 60 s" ;;
  *) fail "t86 ended with status $rc: $(tail -3 "$out/t86.err")" ;;
esac

C=$out/C
status_of() { tr -d '\r\n ' 2>/dev/null <"$C/$1.ST" || echo none; }
[ "$(status_of WORK)" = 1 ] || fail "errorlevel $(status_of WORK), not 1, with output redirected"
[ "$(status_of EMPTY)" = 1 ] || fail "errorlevel $(status_of EMPTY), not 1, on the console"
expected=$(printf 'KVL needs a 386 or later.\r\n')
[ "$(cat "$C/WORK.OUT" 2>/dev/null)" = "$expected" ] ||
  fail "standard output was: $(od -c "$C/WORK.OUT" 2>&1 | head -5)"
grep -qx 'KVL needs a 386 or later\. *' "$out/console.txt" ||
  fail "no message on the console: $(cat "$out/console.txt")"
diff -r "$scratch/WORK.BEFORE" "$C/WORK" >"$scratch/work.diff" ||
  fail "the folder with the earlier files changed: $(cat "$scratch/work.diff")"
left=$(ls -A "$C/EMPTY" 2>&1)
[ -z "$left" ] || fail "left in an empty folder: $left"
left=$(ls "$C" | grep -i '^DIRS\.')
[ -z "$left" ] || fail "left in C:\\: $left"

# The program file: from the start to the message, no first byte of an
# opcode past the 8086 (0Fh, 60h-6Fh, C0h/C1h, C8h/C9h, F1h, D8h-DFh).
start=$(nm "$elf" | awk '$3 == "_start" { print $1 }')
stop=$(nm "$elf" | awk '$3 == "no_386_message" { print $1 }')
if [ -z "$start" ] || [ -z "$stop" ]; then
  fail "no _start or no_386_message in $elf"
else
  objdump -d -m i8086 --start-address=0x$start --stop-address=0x$stop "$elf" >"$scratch/guard"
  count=$(awk -F'\t' 'NF >= 3' "$scratch/guard" | wc -l)
  later=$(awk -F'\t' 'NF >= 3 { split($2, bytes, " ");
            if (bytes[1] ~ /^(0f|6[0-9a-f]|c[01]|c[89]|f1|d[89a-f])$/) print }' "$scratch/guard")
  [ "$count" -ge 10 ] || fail "only $count instructions before the message: $(cat "$scratch/guard")"
  [ -z "$later" ] || fail "opcodes past the 8086 before the message: $later"
fi

if ((failed)); then
  echo "--- console"
  sed -e :a -e '/^ *$/{$d;N;ba' -e '}' "$out/console.txt"
  exit 1
fi
echo "t86.Refusal: the message, errorlevel 1, no file touched, 8086 code only ($count" \
  "instructions to the message; $(cat "$out/timing.txt"))"
