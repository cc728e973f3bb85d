#!/usr/bin/env bash
# Installs the Debian packages of the builds named as arguments, when
# missing; with no argument, those of the Linux build and its tests. Each
# script names only the builds it makes:
#
#   linux     the release and asan presets with their tests, the installed
#             files and the package (scripts/test.sh, scripts/sanitize.sh)
#   release   kvl and kvlcmd of the release preset alone (scripts/try.sh)
#   format    the clang-format the format check needs (scripts/check_format.sh)
#   windows   the cross build and its tests under wine, with the release
#             build's terminal harness (scripts/test_windows.sh)
#   dos       KVL.COM and its tests under DOSBox and the genuine MS-DOS in
#             QEMU, with the release build's test programs that start them
#             (scripts/test_dos.sh)
#   fuzz      the fuzz preset: clang and its run-times (scripts/fuzz.sh)
#   libcxx    the libcxx preset: clang with libc++ (scripts/test_libcxx.sh)
#   bench     the release programs and GNU time (bench/run.sh)
#   dosbench  QEMU and the FAT tools, to time KVL.COM on MS-DOS 4.00 beside
#             DOSBox (bench/dos.sh, with dos)
set -euo pipefail

# Any build of kvl: CMake, and term.h for the terminal back end.
base=(cmake make libncurses-dev)
# The release preset also configures its tests, which need GoogleTest.
release=("${base[@]}" g++ libgtest-dev)
packages=()
plain=()  # installed without their recommends
(($#)) || set -- linux
for group in "$@"; do
  case $group in
    linux)
      packages+=("${release[@]}" pkg-config libvterm-dev ncurses-term
                 dpkg-dev mandoc groff-base man-db file lintian) ;;
    release) packages+=("${release[@]}") ;;
    format) packages+=(clang-format) ;;
    # wine's recommends would add a desktop's worth of packages. The zip
    # check needs mandoc and col for the manual pages, unzip to look inside;
    # the screen tests the release build's harness, libvterm.
    windows)
      packages+=("${release[@]}" pkg-config libvterm-dev mandoc bsdextrautils unzip)
      plain+=(g++-mingw-w64-x86-64-posix wine wine64 googletest) ;;
    # g++ -m16 for KVL.COM, DOSBox to run it; QEMU, mtools and mkfs.fat for
    # the genuine MS-DOS and its hard disk; gcc, nasm, patch and pyte to
    # build the 8086 emulator and read its screen; mandoc and col for the
    # package's manual pages, unzip to look inside it.
    dos) packages+=("${release[@]}" g++-multilib dosbox qemu-system-x86 mtools dosfstools
                    gcc nasm patch python3-pyte mandoc bsdextrautils unzip) ;;
    fuzz) packages+=("${base[@]}" clang libclang-rt-dev) ;;
    libcxx) packages+=("${base[@]}" clang libc++-dev libc++abi-dev) ;;
    bench) packages+=("${release[@]}" time) ;;
    dosbench) packages+=(qemu-system-x86 mtools dosfstools) ;;
    *)
      echo "setup.sh: no build named $group (linux, release, format, windows, dos, fuzz, libcxx, bench, dosbench)" >&2
      exit 2 ;;
  esac
done

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}" | sort -u)
mapfile -t missing_plain < <(missing_of "${plain[@]}" | sort -u)
if ((${#missing[@]} + ${#missing_plain[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]} ${missing_plain[*]}"
  # Another apt (an unattended upgrade, a second script) may hold its locks:
  # wait for them a bounded time rather than stop at once.
  wait=${KVL_APT_LOCK_WAIT:-300}
  apt=(env DEBIAN_FRONTEND=noninteractive $sudo apt-get -o "DPkg::Lock::Timeout=$wait")
  gave_up() {
    echo "setup.sh: apt-get failed; if another apt held its lock for more than ${wait} s," \
      "let it finish (or set KVL_APT_LOCK_WAIT) and run this again" >&2
    exit 1
  }
  "${apt[@]}" update -qq || gave_up
  if ((${#missing[@]})); then
    "${apt[@]}" install -y -qq "${missing[@]}" >/dev/null || gave_up
  fi
  if ((${#missing_plain[@]})); then
    "${apt[@]}" install -y -qq --no-install-recommends "${missing_plain[@]}" >/dev/null || gave_up
  fi
fi
