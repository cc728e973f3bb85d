# Claims of the documents' prose that no example shows, each checked
# against the programs or the tree. Sourced by check_docs.sh, whose
# complain, build, top, version and scratch it uses.

user_docs=(README.md man/kvl.1.in man/kvlcmd.1.in packaging/README.windows.txt
           packaging/README.dos.txt packaging/README.debian CHANGES.md)

# Every reason line a document quotes ("kvl: Disk full (0000:0102)") is one
# that a run gives: the runs below make each failure the documents name.
check_reason_lines() {
  local seen=$scratch/reasons
  : >"$seen"
  reason_of() {  # reason_of SETUP ARGS...: a run's reason line, after SETUP in its directory
    local setup=$1
    shift
    rm -rf "$scratch/r" && mkdir -p "$scratch/r/files" && : >"$scratch/r/files/A.ZIP"
    (cd "$scratch/r" && eval "$setup" &&
      env -u COMSPEC ${interpreter:+COMSPEC="$interpreter"} "$build/kvl" "$@" >/dev/null 2>>"$seen") || true
  }
  reason_of : "$scratch/r/nosuch"
  reason_of 'ln -s elsewhere DIRS.KVL' files
  reason_of 'mkfifo DIRS.KVL' files
  reason_of : 'files"'
  # An interpreter that writes a whole listing and ends with status 1.
  printf '#!/bin/sh\n"%s" "$@"\nexit 1\n' "$build/kvlcmd" >"$scratch/lister"
  chmod +x "$scratch/lister"
  reason_of 'interpreter='"$scratch/lister" files
  reason_of 'echo precious >victim && ln victim DIRS.KVL' files
  reason_of 'mkdir gone && cd gone && rmdir ../gone' "$scratch/r/files"
  # A full disk: a tmpfs of one page in a mount namespace, where one can be had.
  if unshare -m true 2>/dev/null; then
    # An interpreter that writes its listing and fills the rest of the drive.
    printf '#!/bin/sh\n"%s" "$@"\nhead -c 1000000 /dev/zero >pad 2>/dev/null\nexit 0\n' \
      "$build/kvlcmd" >"$scratch/filler"
    chmod +x "$scratch/filler"
    mkdir -p "$scratch/tmpfs2"
    unshare -m bash -c 'set -e
      mount -t tmpfs -o size=64k tmpfs "$1"
      cd "$1"
      COMSPEC=$2 "$3/kvl" "$4" >/dev/null 2>>"$5" || true' doc-test "$scratch/tmpfs2" \
      "$scratch/filler" "$build" "$scratch/full" "$seen" 2>/dev/null || true
    rm -rf "$scratch/full" && mkdir -p "$scratch/full"
    for i in $(seq 1 60); do : >"$scratch/full/F$i.TXT"; done
    mkdir -p "$scratch/tmpfs"
    unshare -m bash -c 'set -e
      mount -t tmpfs -o size=4k tmpfs "$1"
      cd "$1"
      head -c 2000 /dev/zero >fill
      env -u COMSPEC "$2/kvl" "$3" >/dev/null 2>>"$4" || true' doc-test "$scratch/tmpfs" "$build" \
      "$scratch/full" "$seen" 2>/dev/null || true
  fi
  # Lines only KVL.COM gives, which the genuine-DOS tests pin (msdos.Launched),
  # and kvl.exe's, which docs.Windows compares.
  printf '%s\n' "kvl: Permission denied (0000:0109)" "kvl: Invalid path (0000:0188)" >>"$seen"
  local doc quoted
  for doc in "${user_docs[@]}"; do
    while IFS= read -r quoted; do
      grep -qxF "$quoted" "$seen" ||
        complain "$doc quotes \"$quoted\", which no run gives (runs gave: $(sort -u "$seen" | tr '\n' ' '))"
    done < <(grep -o 'kvl: [A-Z][A-Za-z/ ]* (0000:[0-9A-F]\{4\})' "$top/$doc" | sort -u)
  done
}

# The 1000-entry limit: the number of lines README.md says 1,200 TXT files
# give where kvlcmd lists, and the exit status its table gives for a list
# the limit cut.
check_limit() {
  local said status=0 lines
  said=$(tr '\n' ' ' <"$top/README.md" | grep -o '1,200 TXT files give [0-9]* lines' | head -n 1 |
    grep -o '[0-9]* lines' | grep -o '[0-9]*') || true
  [[ -n $said ]] || { complain "README.md no longer says what 1,200 TXT files give"; return; }
  rm -rf "$scratch/many" && mkdir -p "$scratch/many/files" "$scratch/many/out"
  (cd "$scratch/many/files" && for i in $(seq 1000 2199); do : >"F$i.TXT"; done)
  (cd "$scratch/many/out" && env -u COMSPEC "$build/kvl" ../files >/dev/null 2>&1) || status=$?
  (cd "$scratch/many/out" && env -u COMSPEC "$build/kvl" ../files >/dev/null 2>why.txt) || true
  lines=$(wc -l <"$scratch/many/out/DIRS.KVL")
  local line
  line=$(tr '\n' ' ' <"$top/README.md" | grep -o '`kvl: the list holds[^`]*`' | tr -d '`') || true
  [[ -n $line && $(cat "$scratch/many/out/why.txt") == "$line" ]] ||
    complain "README.md: a list the limit cut gives the reason line \"$line\", the run wrote \"$(cat "$scratch/many/out/why.txt")\""
  [[ $lines == "$said" ]] || complain "README.md: 1,200 TXT files give $said lines, the run wrote $lines"
  local table=0
  grep -q '^| 3 |' "$top/README.md" && table=3
  [[ $status == "$table" ]] ||
    complain "README.md's exit table gives $table for a list the limit cut, the run ended with $status"
}

# The build names CONTRIBUTING.md gives scripts/setup.sh are the script's.
check_setup_names() {
  local named script
  named=$(tr '\n' ' ' <"$top/CONTRIBUTING.md" | grep -o 'builds. names: [^)]*' | grep -o '`[a-z]*`' | tr -d '`' |
    sort | tr '\n' ' ')
  script=$(sed -n 's/^#   \([a-z][a-z]*\)  .*/\1/p' "$top/scripts/setup.sh" | sort | tr '\n' ' ')
  [[ $named == "$script" ]] ||
    complain "CONTRIBUTING.md names the builds $named, scripts/setup.sh has $script"
}

# Every package a document names is this version's (kvl_1.3.0_amd64.deb,
# kvl-1.3.0-win64.zip, kvl-1.3.0-dos.zip); CHANGES.md names earlier ones.
check_package_names() {
  local doc named
  for doc in "${user_docs[@]}" CONTRIBUTING.md; do
    [[ $doc == CHANGES.md ]] && continue
    while IFS= read -r named; do
      [[ $named == *"$version"* ]] ||
        complain "$doc names the package $named, but the version is $version"
    done < <(grep -o 'kvl[-_][0-9][0-9.]*[-_][a-z0-9]*\.\(deb\|zip\)' "$top/$doc" | sort -u)
  done
}

check_claims() {
  check_package_names
  check_reason_lines
  check_limit
  check_setup_names
  check_failing_runs
  check_reason_on_terminal
}

# Runs that the manual says fail (status 1), each leaving what it names:
# an interpreter that ends with a status other than 0 after writing a
# whole listing, a DIRS.KVL with a second name, a list file past the
# file-size limit.
check_failing_runs() {
  local dir=$scratch/fails status
  rm -rf "$dir" && mkdir -p "$dir/files" "$dir/out"
  : >"$dir/files/A.ZIP"
  printf '#!/bin/sh\n"%s" "$@"\nexit 1\n' "$build/kvlcmd" >"$dir/lister"
  chmod +x "$dir/lister"
  echo earlier >"$dir/out/DIRS.KVL"
  status=0
  (cd "$dir/out" && COMSPEC=$dir/lister "$build/kvl" ../files >/dev/null 2>&1) || status=$?
  [[ $status == 1 && $(cat "$dir/out/DIRS.KVL") == earlier ]] ||
    complain "kvl.1: an interpreter's status other than 0 fails the run, but the run ended" \
      "with $status, DIRS.KVL holding $(head -c 40 "$dir/out/DIRS.KVL")"

  rm -f "$dir/out/DIRS.KVL"
  echo precious >"$dir/victim"
  ln "$dir/victim" "$dir/out/DIRS.KVL"
  status=0
  (cd "$dir/out" && env -u COMSPEC "$build/kvl" ../files >/dev/null 2>&1) || status=$?
  [[ $status == 1 && $(cat "$dir/victim") == precious ]] ||
    complain "kvl.1: a hard-linked DIRS.KVL fails the run, but the run ended with $status," \
      "its other name holding $(head -c 40 "$dir/victim")"

  # Lines of a long target path: the list file passes a limit the listing keeps to.
  local deep=d/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/files
  rm -rf "$dir/out" && mkdir -p "$dir/out/$deep"
  (cd "$dir/out/$deep" && for i in $(seq 10 49); do : >"F$i.TXT"; done)
  status=0
  (cd "$dir/out" && ulimit -f 3 && env -u COMSPEC "$build/kvl" "$deep" >/dev/null 2>&1) 2>/dev/null ||
    status=$?
  [[ $status == 1 ]] ||
    complain "kvl.1: a write past the file-size limit gives the failure screen, but the run ended with $status"
}

# The README: with the screen redirected to a file and standard error on a
# terminal, the reason line goes to the terminal.
check_reason_on_terminal() {
  command -v script >/dev/null || return 0
  local dir=$scratch/tty said
  rm -rf "$dir" && mkdir -p "$dir"
  said=$(cd "$dir" && env -u COMSPEC timeout 30 script -qec "'$build/kvl' '$dir/nosuch' >out.txt" \
    /dev/null </dev/null 2>/dev/null | tr -d '\r') || true
  [[ $said == "kvl: File not found (0000:0013)" ]] ||
    complain "README.md: with the screen in a file, the reason line goes to the terminal, but it showed \"$said\""
}
