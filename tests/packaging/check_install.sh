#!/usr/bin/env bash
# Checks that a configured and built tree installs and packages into a
# working kvl: the install rules, the manual pages, and the Debian package,
# which lintian must pass without an error or a warning.
#
#   tests/packaging/check_install.sh BUILD_DIR
#
# Prints one line "check_install: PASS" or "check_install: FAIL: <why>" at the
# end; the exit status is 0 on PASS only. Scratch files go to a temporary
# directory that is removed after a PASS and kept after a FAIL.
set -euo pipefail

me=check_install
passed=0
failed=0
scratch=""
step="start"

fail() {
  failed=1
  echo "$me: FAIL: $*${scratch:+ (scratch kept in $scratch)}" >&2
  exit 1
}

finish() {
  local status=$?
  if [[ $passed -eq 1 ]]; then
    [[ -n $scratch ]] && rm -rf "$scratch"
    echo "$me: PASS"
  else
    # An unexpected error under set -e lands here without a message of its own.
    if [[ $status -ne 0 && $failed -eq 0 ]]; then
      echo "$me: FAIL (step: $step, status $status); scratch kept in ${scratch:-<none>}" >&2
    fi
  fi
}
trap finish EXIT

[[ $# -eq 1 ]] || fail "usage: $0 BUILD_DIR"
build=$(cd "$1" && pwd) || fail "no build directory $1"
[[ -f $build/CMakeCache.txt ]] || fail "$build is not a configured build directory"
[[ -f $build/CPackConfig.cmake ]] || fail "$build has no CPackConfig.cmake (install rules not included?)"

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(kvl VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version ]] || fail "no project version in $source_dir/CMakeLists.txt"

for tool in cmake cpack dpkg-deb man groff mandoc lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

scratch=$(mktemp -d /tmp/kvlpkg.XXXXXX)

# Checks one manual page: the installed copy is the configured page of the
# build tree compressed, and that page renders without a warning in man,
# groff and mandoc, and carries the project version.
check_page() {
  local installed=$1 page=$build/man/$(basename "$1" .gz) out
  [[ -f $installed ]] || fail "missing $installed"
  [[ -f $page ]] || fail "missing $page"
  gzip -dc "$installed" | cmp -s - "$page" || fail "$installed is not $page compressed"
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page failed: $out"
  [[ -z $out ]] || fail "man -l $page warns: $out"
  out=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page: $out"
  [[ -z $out ]] || fail "groff warns on $page: $out"
  out=$(mandoc -T lint -W all "$page" 2>&1) || fail "mandoc -T lint failed on $page: $out"
  [[ -z $out ]] || fail "mandoc -T lint on $page: $out"
  grep -q "^\.TH .*\"kvl $version\"" "$page" || fail "$page does not carry version $version"
  if grep -q '@[A-Z_]*@' "$page"; then fail "$page holds an unconfigured @VARIABLE@"; fi
  # The POSIX text of a source that holds both hosts'.
  if MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'Windows'; then
    fail "$page tells of Windows"
  fi
}

# The directory the run lists: the repository's sample when it holds files,
# else a made-up one whose expected DIRS.KVL is known exactly.
sample="$source_dir/sample"
expected=""
if [[ ! -d $sample || -z $(ls -A "$sample" 2>/dev/null) ]]; then
  sample="$scratch/sample"
  mkdir -p "$sample/SUB.ZIP"
  : >"$sample/A.ZIP"
  : >"$sample/b.txt"
  : >"$sample/PIC.GIF"
  : >"$sample/README"
  : >"$sample/.hidden.txt"       # hidden: never listed
  : >"$sample/longername.txt"    # not an 8.3 name: never listed
  upper=${sample^^}
  expected="$scratch/expected.kvl"
  printf '%s\r\n' "$upper\\A.ZIP" "$upper\\SUB.ZIP" "$upper\\PIC.GIF" "$upper\\B.TXT" >"$expected"
fi

# Runs one kvl in a fresh working directory and checks its DIRS.KVL: status
# 0, a non-empty list, every line the target path + "\" + an 8.3 name of one
# of the five types + CR LF, the types in pass order, DIRS.LST deleted.
check_run() {
  local kvl=$1 label=$2 cwd status
  cwd="$scratch/run-$label"
  mkdir -p "$cwd"
  [[ -x $kvl ]] || fail "$label: $kvl is not executable"
  status=0
  (cd "$cwd" && env -u COMSPEC timeout 60 "$kvl" "$sample" </dev/null >screen.txt 2>stderr.txt) || status=$?
  [[ $status -eq 0 ]] || fail "$label: kvl $sample exited $status (see $cwd)"
  [[ -s $cwd/DIRS.KVL ]] || fail "$label: DIRS.KVL is missing or empty (see $cwd)"
  [[ ! -e $cwd/DIRS.LST ]] || fail "$label: DIRS.LST was not deleted"
  grep -aq 'Done processing, file saved as --> DIRS.KVL' "$cwd/screen.txt" ||
    fail "$label: no completion message in $cwd/screen.txt"
  if [[ -n $expected ]]; then
    cmp -s "$expected" "$cwd/DIRS.KVL" ||
      fail "$label: DIRS.KVL differs from the expected list (see $cwd)"
    return
  fi
  local upper=${sample^^} line rank last=0 tail
  while IFS= read -r line; do
    [[ $line == *$'\r' ]] || fail "$label: a line of DIRS.KVL is not ended by CR LF"
    line=${line%$'\r'}
    [[ $line == "$upper\\"* ]] || fail "$label: line does not begin with $upper\\: $line"
    tail=${line#"$upper\\"}
    [[ $tail =~ ^[^.\\]{1,8}\.[A-Z]{3}$ ]] || fail "$label: not an 8.3 name: $line"
    case ${tail##*.} in
      ARJ) rank=1 ;; LZH) rank=2 ;; ZIP) rank=3 ;; GIF) rank=4 ;; TXT) rank=5 ;;
      *) fail "$label: line of no listed type: $line" ;;
    esac
    [[ $rank -ge $last ]] || fail "$label: types out of pass order at: $line"
    last=$rank
  done <"$cwd/DIRS.KVL"
}

step="cmake --install"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$scratch/install.log")"
installed_files=(bin/kvl bin/kvlcmd share/man/man1/kvl.1.gz share/man/man1/kvlcmd.1.gz
                 share/doc/kvl/changelog.gz share/doc/kvl/copyright)
# What only the Debian package carries: its README speaks of dpkg and
# /usr/share/doc, and lintian's overrides mean nothing under a prefix.
package_files=(share/doc/kvl/README share/lintian/overrides/kvl)
for f in "${installed_files[@]}"; do
  [[ -f $prefix/$f ]] || fail "the install lacks $f"
done
for f in "${package_files[@]}"; do
  [[ ! -e $prefix/$f ]] || fail "cmake --install puts the package's own $f under its prefix"
done
grep -q "^License: Expat" "$prefix/share/doc/kvl/copyright" &&
  grep -q "Permission is hereby granted" "$prefix/share/doc/kvl/copyright" ||
  fail "copyright does not give the MIT (Expat) licence"

# The changelog is CHANGES.md's: an entry for each of its versions, newest
# (this version) first, no line over 80 columns.
step="changelog"
gzip -dc "$prefix/share/doc/kvl/changelog.gz" >"$scratch/changelog"
[[ $(head -n 1 "$scratch/changelog") == "kvl ($version) unstable; urgency=medium" ]] ||
  fail "changelog.gz begins with: $(head -n 1 "$scratch/changelog")"
[[ $(sed -n 's/^## \([0-9.]*\) .*/\1/p' "$source_dir/CHANGES.md") == \
   $(sed -n 's/^kvl (\([0-9.]*\)).*/\1/p' "$scratch/changelog") ]] ||
  fail "changelog.gz's versions are not CHANGES.md's"
if awk 'length > 80 { exit 1 }' "$scratch/changelog"; then :; else
  fail "changelog.gz has a line over 80 columns"
fi
if grep -q '^- \|^#' "$scratch/changelog"; then fail "changelog.gz holds Markdown"; fi

# The README's uninstall: the files of the manifest, then kvl's own doc
# directory; nothing of kvl is left, no file and no empty directory but
# those a prefix has anyway.
step="uninstall"
cp -r "$prefix" "$scratch/uninstalled"
sed "s|^$prefix/|$scratch/uninstalled/|" "$build/install_manifest.txt" >"$scratch/manifest"
xargs rm -f <"$scratch/manifest"
rmdir "$scratch/uninstalled/share/doc/kvl" || fail "the uninstall leaves files in share/doc/kvl"
left=$(cd "$scratch/uninstalled" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[[ $left == "./bin ./share ./share/doc ./share/man ./share/man/man1 " ]] ||
  fail "the uninstall leaves: $left"

step="manual pages"
check_page "$prefix/share/man/man1/kvl.1.gz"
check_page "$prefix/share/man/man1/kvlcmd.1.gz"

step="installed kvl"
check_run "$prefix/bin/kvl" installed

step="cpack"
(cd "$build" && cpack -G DEB -B "$scratch/package") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack -G DEB failed: $(tail -n 5 "$scratch/cpack.log")"
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "kvl_${version}_${arch}.deb" ]] ||
  fail "package file is $(basename "$deb"), not kvl_${version}_${arch}.deb"

step="package fields"
dpkg-deb -I "$deb" >"$scratch/info.txt" || fail "dpkg-deb -I failed"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kvl ]] || fail "package name is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "package version is $(field Version), not $version"
[[ $(field Section) == utils ]] || fail "package section is $(field Section)"
[[ $(field Maintainer) =~ ^[^\<\>]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] ||
  fail "package maintainer is not \"name <address>\": $(field Maintainer)"
[[ $(field Depends) == *libc6* ]] || fail "package depends on no libc6 (shlibdeps?): $(field Depends)"
[[ $(field Depends) == *libtinfo6* ]] || fail "package depends on no libtinfo6: $(field Depends)"
grep -q "Version: $version" "$scratch/info.txt" || fail "dpkg-deb -I does not show the version"

step="lintian"
# Every tag shown; any error or warning fails, and so does lintian failing.
status=0
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
complaints=$(grep -E '^[EW]: ' "$scratch/lintian.txt" || true)
[[ -z $complaints ]] || fail "lintian complains about the package:"$'\n'"$complaints"
[[ $status -eq 0 ]] || fail "lintian exited $status: $(tail -n 5 "$scratch/lintian.txt")"

step="packaged kvl"
root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for f in "${installed_files[@]}" "${package_files[@]}"; do
  [[ -f $root/usr/$f ]] || fail "the package lacks /usr/$f"
done
grep -q "kvl(1)" "$root/usr/share/doc/kvl/README" || fail "the package README does not name the manuals"
check_run "$root/usr/bin/kvl" packaged

passed=1
