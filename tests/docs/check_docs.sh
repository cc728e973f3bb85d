#!/usr/bin/env bash
# Runs the examples of the user's documents and compares what they show with
# what the programs print, so that a claim that a change makes false fails
# the suite:
#
#   tests/docs/check_docs.sh BUILD_DIR
#
# Every example of README.md and CONTRIBUTING.md (a fenced block) and of
# the manual pages (.EX ... .EE) carries a marker just before it, an HTML
# comment in Markdown, a roff comment in a page:
#
#   doc-test: run [FROM=TO ...]    a transcript, run and compared
#   doc-test: screen ARGS          the screen of "kvl ARGS", compared
#   doc-test: script [FROM=TO ...] run as it stands: it must end with status 0
#   doc-test: skip REASON          not run here, and why
#   doc-test: host HOST REASON     an example for another host's test
#
# A transcript's "$ " lines are commands ("> " lines go on with one), run in
# one bash session in an empty directory, with kvl and kvlcmd of the build
# first on PATH; the lines after a command are its output, compared
# exactly (CR taken out, "..." matching any text) when the document shows
# any, and every command must end with status 0. FROM=TO runs the example
# with the path FROM replaced by the fixture's folder TO (in the output the
# other way round, upper-cased paths too). The fixture's "files" holds
# Games.zip, logo.GIF and NEWS.TXT.
#
# Other claims in prose are checked one by one below (check_claims).
set -euo pipefail

me=check_docs
[[ $# -eq 1 || $# -eq 2 ]] || { echo "usage: $0 BUILD_DIR [posix|windows]" >&2; exit 2; }
mode=${2:-posix}
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(kvl VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
scratch=$(mktemp -d)
trap '[[ -n ${KVL_DOCS_KEEP:-} ]] || rm -rf "$scratch"' EXIT
failures=0
examples=0

# Claims that describe work of a branch not merged yet: one text a line,
# part of the complaint it makes, "#" lines aside. Such a complaint is
# shown as PENDING and does not fail; a pending text that no complaint
# matches fails, so that the line goes once the claim holds.
# A line for the Windows test begins with "windows: ".
mapfile -t pending < <(grep -v '^#' "$top/tests/docs/pending.txt" | grep . |
  if [[ ${2:-posix} == windows ]]; then sed -n 's/^windows: //p'; else grep -v '^windows: '; fi)
declare -A pending_seen=()

complain() {
  local text
  for text in "${pending[@]}"; do
    if [[ $* == *"$text"* ]]; then
      echo "$me: PENDING: $*" >&2
      pending_seen[$text]=1
      return
    fi
  done
  echo "$me: $*" >&2
  failures=$((failures + 1))
}

# Splits a document into its examples: for each, "$scratch/ex.N" holds the
# text and "$scratch/ex.N.marker" the marker line's words, with the
# document and line as the first two. Prints N of the last one.
extract() {
  local doc=$1 kind=$2
  awk -v doc="$doc" -v kind="$kind" -v out="$scratch/ex" -v start="$examples" '
    function flush_marker() { marker = "" }
    BEGIN { n = start; inside = 0; marker = "" }
    kind == "md" && !inside && /^ *<!-- doc-test: .* -->$/ {
      marker = $0; sub(/^ *<!-- doc-test: /, "", marker); sub(/ -->$/, "", marker); next
    }
    kind == "md" && !inside && /^ *```/ {
      n++; inside = 1; match($0, /^ */); indent = RLENGTH
      printf "%s %d %s\n", doc, NR, (marker == "" ? "none" : marker) > (out "." n ".marker")
      printf "" > (out "." n); marker = ""; next
    }
    kind == "md" && inside && /^ *```/ { inside = 0; close(out "." n); next }
    kind == "roff" && !inside && /^\.\\" doc-test: / {
      marker = $0; sub(/^\.\\" doc-test: /, "", marker); next
    }
    kind == "roff" && !inside && /^\.EX/ {
      n++; inside = 1; indent = 0
      printf "%s %d %s\n", doc, NR, (marker == "" ? "none" : marker) > (out "." n ".marker")
      printf "" > (out "." n); marker = ""; next
    }
    kind == "roff" && inside && /^\.EE/ { inside = 0; close(out "." n); next }
    kind == "txt" && inside && !/^    / { inside = 0; close(out "." n) }
    kind == "txt" && !inside && /^#doc-test: / {
      marker = $0; sub(/^#doc-test: /, "", marker); next
    }
    kind == "txt" && !inside && /^    [^ ]/ {
      n++; inside = 1; indent = 4
      printf "%s %d %s\n", doc, NR, (marker == "" ? "none" : marker) > (out "." n ".marker")
      printf "" > (out "." n); marker = ""
    }
    inside {
      line = $0
      if (indent > 0 && substr(line, 1, indent) ~ /^ *$/) line = substr(line, indent + 1)
      if (kind == "roff") {
        gsub(/\\f[BIRP]/, "", line); gsub(/\\\(aq/, "\047", line); gsub(/\\\(dq/, "\"", line)
        gsub(/\\\(ti/, "~", line); gsub(/\\\(ha/, "^", line); gsub(/\\-/, "-", line)
        gsub(/\\&/, "", line); gsub(/\\e/, "\\", line)
      }
      print line >> (out "." n); next
    }
    kind != "roff" && NF && !/^ *<!--/ && !/^#doc-test: / { marker = "" }
    END { print n }
  ' "$top/$doc"
}

# The fixture every example runs in: an empty working directory and the
# folder "files".
fresh_fixture() {
  rm -rf "$scratch/fix"
  mkdir -p "$scratch/fix/out" "$scratch/fix/files"
  : >"$scratch/fix/files/Games.zip"
  : >"$scratch/fix/files/logo.GIF"
  echo news >"$scratch/fix/files/NEWS.TXT"
}

# sed expressions for the marker's FROM=TO pairs: into the run, and back.
# TO is a folder of the fixture, "dos:FOLDER" the DOS form of one
# (C:\...), or "build:PROGRAM" a program of the build.
regex_quote() { printf '%s' "$1" | sed -e 's/[][\\.*^$|]/\\&/g'; }
replacement_quote() { printf '%s' "$1" | sed -e 's/[\\&|]/\\&/g'; }
# substitute_pairs FLAGS TARGET PAIR...: for each FROM=TO pair, FROM into
# what the function TARGET makes of TO in the run (sed FLAGS, "g" or "gI"),
# and back.
substitute_pairs() {
  local flags=$1 target=$2 pair from to
  shift 2
  forward=()
  back=()
  for pair in "$@"; do
    [[ $pair == *=* ]] || continue
    from=${pair%%=*}
    to=$("$target" "${pair#*=}")
    forward+=(-e "s|$(regex_quote "$from")|$(replacement_quote "$to")|$flags")
    back+=(-e "s|$(regex_quote "${to^^}")|$(replacement_quote "${from^^}")|g")
    back+=(-e "s|$(regex_quote "$to")|$(replacement_quote "$from")|$flags")
  done
  forward+=(-e "s|^|&|")
  back+=(-e "s|^|&|")
}
posix_target() {
  local to=$1
  case $to in
    dos:*) to=$scratch/fix/${to#dos:}; to="C:${to^^}"; to=${to//\//\\} ;;
    build:*) to=$build/${to#build:} ;;
    *) to=$scratch/fix/$to ;;
  esac
  printf '%s' "$to"
}
substitutions() { substitute_pairs g posix_target "$@"; }

# Whether an output line matches the shown one, "..." matching any text.
line_matches() {
  local shown=$1 got=$2 pattern="" part
  if [[ $shown != *...* ]]; then
    [[ $shown == "$got" ]]
    return
  fi
  while [[ $shown == *...* ]]; do
    part=${shown%%...*}
    pattern+=$(printf '%q' "$part")'*'
    shown=${shown#*...}
  done
  [[ -n $shown ]] && pattern+=$(printf '%q' "$shown")
  eval "[[ \$got == $pattern ]]"
}

# Runs one transcript.
run_transcript() {
  local where=$1 text=$2
  shift 2
  substitutions "$@"
  fresh_fixture
  local session=$scratch/session.sh count=0 line command="" in_command=0
  : >"$session"
  : >"$scratch/expected.all"
  local -a expected_files=()
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line == '$ '* ]]; then
      [[ $in_command -eq 1 ]] && printf 'echo "@@doc-test $?" >&3\n' >>"$session"
      count=$((count + 1))
      command=${line#'$ '}
      printf '%s\n' "$command" | sed "${forward[@]}" >>"$session"
      in_command=1
      : >"$scratch/expected.$count"
    elif [[ $in_command -eq 1 && $line == '> '* ]]; then
      printf '%s\n' "${line#'> '}" | sed "${forward[@]}" >>"$session"
    else
      if [[ $in_command -eq 1 ]]; then
        printf 'echo "@@doc-test $?" >&3\n' >>"$session"
        in_command=2
      fi
      [[ $count -gt 0 ]] && printf '%s\n' "$line" >>"$scratch/expected.$count"
    fi
  done <"$text"
  [[ $in_command -eq 1 ]] && printf 'echo "@@doc-test $?" >&3\n' >>"$session"
  [[ $count -gt 0 ]] || { complain "$where: a transcript without a \"\$ \" command"; return; }
  run_commands_one_by_one "$where" "$count"
}

# The session file, split at the marks, run command by command in one
# shell: each command's output and status are kept apart.
run_commands_one_by_one() {
  local where=$1 count=$2 i status
  rm -f "$scratch"/got.* "$scratch"/cmd.*
  awk -v out="$scratch/cmd" '
    BEGIN { n = 1 }
    /^echo "@@doc-test \$\?" >&3$/ { close(out "." n); n++; next }
    { print >> (out "." n) }
  ' "$scratch/session.sh"
  local runner=$scratch/runner.sh
  {
    for ((i = 1; i <= count; i++)); do
      printf 'exec >"%s" 2>&1 </dev/null\n' "$scratch/got.$i"
      printf 'source "%s"\n' "$scratch/cmd.$i"
      printf 'echo $? >"%s"\n' "$scratch/got.$i.status"
    done
  } >"$runner"
  (cd "$scratch/fix/out" && PATH=$build:$PATH HOME=$scratch/fix timeout 60 \
    env -u COMSPEC bash "$runner") || true
  for ((i = 1; i <= count; i++)); do
    status=$(cat "$scratch/got.$i.status" 2>/dev/null || echo "none")
    local cmd
    cmd=$(head -n 1 "$scratch/cmd.$i")
    if [[ $status != 0 ]]; then
      complain "$where: \"$cmd\" ended with status $status: $(head -c 300 "$scratch/got.$i")"
      continue
    fi
    # What the document shows, trailing blank lines dropped.
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$scratch/expected.$i" >"$scratch/shown"
    [[ -s $scratch/shown ]] || continue
    tr -d '\r' <"$scratch/got.$i" | sed "${back[@]}" >"$scratch/got"
    compare_lines "$where: \"$cmd\"" "$scratch/shown" "$scratch/got"
  done
}

# Compares shown lines with printed ones, line by line.
compare_lines() {
  local what=$1 shown_file=$2 got_file=$3
  local -a shown got
  mapfile -t shown <"$shown_file"
  mapfile -t got <"$got_file"
  if [[ ${#shown[@]} -ne ${#got[@]} ]]; then
    complain "$what shows ${#shown[@]} lines, the run printed ${#got[@]}:"$'\n'"$(cat "$got_file")"
    return
  fi
  local i
  for ((i = 0; i < ${#shown[@]}; i++)); do
    if ! line_matches "${shown[i]}" "${got[i]}"; then
      complain "$what: the document shows \"${shown[i]}\", the run printed \"${got[i]}\""
      return
    fi
  done
}

# Compares a screen the document draws with the redirected run's lines,
# code page 437 read as UTF-8, after the path check's lines.
check_screen() {
  local where=$1 text=$2
  shift 2
  fresh_fixture
  local args=("$@") i
  for i in "${!args[@]}"; do
    args[i]=${args[i]//\/srv\/files/$scratch/fix/files}
  done
  (cd "$scratch/fix/out" && env -u COMSPEC "$build/kvl" "${args[@]}" >screen.cp437 2>/dev/null) || true
  iconv -f CP437 -t UTF-8 "$scratch/fix/out/screen.cp437" | tr -d '\r' |
    sed -e 's/ *$//' -e "s|${scratch^^}/FIX/FILES|/SRV/FILES|g" |
    awk '/^┌/ { on = 1 } on' |
    # Row 10's prefix and reason are two plain lines, one row on a screen.
    awk '/^KVL Error -->$/ { getline rest; print $0 rest; next } { print }' >"$scratch/screen.got"
  sed -e 's/ *$//' "$text" >"$scratch/screen.shown"
  compare_lines "$where: the screen of kvl $*" "$scratch/screen.shown" "$scratch/screen.got"
}

run_script() {
  local where=$1 text=$2
  shift 2
  substitutions "$@"
  fresh_fixture
  sed "${forward[@]}" "$text" >"$scratch/script.sh"
  local status=0
  (cd "$scratch/fix/out" && PATH=$build:$PATH HOME=$scratch/fix timeout 60 \
    env -u COMSPEC bash "$scratch/script.sh" </dev/null >"$scratch/script.out" 2>&1) || status=$?
  [[ $status -eq 0 ]] || complain "$where: the script ended with status $status: $(head -c 300 "$scratch/script.out")"
}

# Windows: an example of cmd.exe, run under wine with this build's kvl.exe
# and kvlcmd.exe first on PATH. "C:\OUT>" starts a command (the folder is
# only the prompt: every example runs in the fixture's "out"); the status
# is not looked at, as cmd.exe shows none, but the output is compared.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
windows_target() { windows_path "$scratch/fix/$1"; }
windows_substitutions() { substitute_pairs gI windows_target "$@"; }
windows_fixture() {
  fresh_fixture
  rm -f "$scratch/fix/files/"*
  : >"$scratch/fix/files/GAMES.ZIP"
  : >"$scratch/fix/files/LOGO.GIF"
  echo news >"$scratch/fix/files/NEWS.TXT"
  mkdir -p "$scratch/fix/My Files"
  : >"$scratch/fix/My Files/A.ZIP"
}
run_windows() {  # run_windows BATCH ARGS...: the batch run by cmd.exe in "out"
  local batch=$1
  shift
  (cd "$scratch/fix/out" && timeout 120 "$build/wine-run" cmd /c "$(windows_path "$batch")" "$@" \
    </dev/null >/dev/null 2>&1) || true
}
run_transcript_windows() {
  local where=$1 text=$2 line count=0 i
  shift 2
  windows_substitutions "$@"
  windows_fixture
  local batch=$scratch/fix/run.bat
  rm -f "$scratch"/expected.* "$scratch"/fix/got.*
  {
    printf '@echo off\r\n'
    printf 'set PATH=%s;%%PATH%%\r\n' "$(windows_path "$build")"
    printf 'cd /d %s\r\n' "$(windows_path "$scratch/fix/out")"
  } >"$batch"
  local -a commands=()
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line =~ ^[A-Z]:\\[^\>]*\>\ ?(.*)$ ]]; then
      count=$((count + 1))
      commands[count]=${BASH_REMATCH[1]}
      : >"$scratch/expected.$count"
      # wine's cmd.exe takes no redirection after a parenthesised command, so
      # a command that redirects its own output is run as it stands.
      line=$(printf '%s' "${BASH_REMATCH[1]}" | sed "${forward[@]}")
      if [[ $line == *'>'* ]]; then
        printf '%s\r\n' "$line" >>"$batch"
        : >"$scratch/fix/got.$count"
      else
        printf '%s >%s 2>&1\r\n' "$line" "$(windows_path "$scratch/fix/got.$count")" >>"$batch"
      fi
    elif [[ $count -gt 0 ]]; then
      printf '%s\n' "$line" >>"$scratch/expected.$count"
    fi
  done <"$text"
  [[ $count -gt 0 ]] || { complain "$where: a transcript without a prompt"; return; }
  run_windows "$batch"
  for ((i = 1; i <= count; i++)); do
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$scratch/expected.$i" >"$scratch/shown"
    [[ -s $scratch/shown ]] || continue
    [[ -f $scratch/fix/got.$i ]] || { complain "$where: \"${commands[i]}\" did not run"; continue; }
    tr -d '\r' <"$scratch/fix/got.$i" | sed "${back[@]}" >"$scratch/got"
    compare_lines "$where: \"${commands[i]}\"" "$scratch/shown" "$scratch/got"
  done
}
# A batch file, run with the fixture's "files" as %1: it must end with
# errorlevel 0.
run_script_windows() {
  local where=$1 text=$2
  windows_fixture
  local batch=$scratch/fix/script.bat
  {
    printf '@echo off\r\n'
    printf 'set PATH=%s;%%PATH%%\r\n' "$(windows_path "$build")"
    printf 'cd /d %s\r\n' "$(windows_path "$scratch/fix/out")"
    printf 'call %s %%1\r\n' "$(windows_path "$scratch/fix/body.bat")"
    printf '>%s echo %%errorlevel%%\r\n' "$(windows_path "$scratch/fix/status")"
  } >"$batch"
  sed 's/$/\r/' "$text" >"$scratch/fix/body.bat"
  run_windows "$batch" "$(windows_path "$scratch/fix/files")"
  local status
  status=$(tr -d '\r ' <"$scratch/fix/status" 2>/dev/null || echo none)
  [[ $status == 0 ]] || complain "$where: the batch file ended with errorlevel $status"
}

# The examples of one document. On POSIX every marker but "host" is run
# here; for another host (windows) only that host's: "host windows VERB ..."
# in a shared page, and every marker of that host's own text.
check_examples() {
  local doc=$1 kind=$2 own=${3:-} first=$((examples + 1)) last n
  last=$(extract "$doc" "$kind")
  for ((n = first; n <= last; n++)); do
    local words where verb
    read -r -a words <"$scratch/ex.$n.marker"
    where="${words[0]}:${words[1]}"
    words=("${words[@]:2}")
    verb=${words[0]}
    if [[ $mode != posix ]]; then
      if [[ $verb == host && ${words[1]:-} == "$mode" ]]; then
        words=("${words[@]:2}")
        verb=${words[0]:-}
      elif [[ -z $own && $verb != none ]]; then
        continue
      fi
    fi
    case $mode:$verb in
      posix:run) run_transcript "$where" "$scratch/ex.$n" "${words[@]:1}" ;;
      posix:screen) check_screen "$where" "$scratch/ex.$n" "${words[@]:1}" ;;
      posix:script) run_script "$where" "$scratch/ex.$n" "${words[@]:1}" ;;
      windows:run) run_transcript_windows "$where" "$scratch/ex.$n" "${words[@]:1}" ;;
      windows:script) run_script_windows "$where" "$scratch/ex.$n" ;;
      *:skip | posix:host) [[ ${#words[@]} -ge 3 ]] || complain "$where: \"$verb\" says no reason" ;;
      *:none) [[ -n $own || $mode == posix ]] && complain "$where: an example without a doc-test marker" ;;
      *) complain "$where: a doc-test marker \"$verb\" this host can't run" ;;
    esac
  done
  examples=$last
}

case $mode in
  posix)
    check_examples README.md md
    check_examples CONTRIBUTING.md md
    check_examples man/kvl.1.in roff
    check_examples man/kvlcmd.1.in roff
    check_examples packaging/README.windows.txt txt
    check_examples packaging/README.dos.txt txt
    source "$top/tests/docs/claims.sh"
    check_claims
    ;;
  windows)
    check_examples packaging/README.windows.txt txt own
    check_examples man/kvl.1.in roff
    check_examples man/kvlcmd.1.in roff
    ;;
esac
for text in "${pending[@]}"; do
  [[ -n ${pending_seen[$text]:-} ]] ||
    complain "this claim now holds: take \"$text\" out of tests/docs/pending.txt"
done

if [[ $failures -gt 0 ]]; then
  echo "$me: FAIL: $failures claims of the documents are false" >&2
  exit 1
fi
echo "$me: PASS: $examples examples ($mode)"
