#!/usr/bin/env bash
# Installs the Debian packages kvl needs to build and test, and any named
# as arguments, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libncurses-dev libvterm-dev
          clang libclang-rt-dev dpkg-dev mandoc groff-base man-db file lintian clang-format "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
