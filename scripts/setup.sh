#!/usr/bin/env bash
# Installs the Debian packages kvl needs to build and test, and any named
# as arguments, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libncurses-dev libvterm-dev
          clang libclang-rt-dev dpkg-dev mandoc groff-base man-db file lintian clang-format
          ncurses-term "$@")
# The Windows build: the cross compiler, wine to run its tests, and
# GoogleTest's sources. Without their recommends: wine's would add a
# desktop's worth of packages.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest)

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_windows < <(missing_of "${windows_packages[@]}")
if ((${#missing[@]} + ${#missing_windows[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]} ${missing_windows[*]}"
  $sudo apt-get update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ((${#missing_windows[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing_windows[@]}" >/dev/null
  fi
fi
