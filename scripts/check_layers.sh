#!/usr/bin/env bash
# Checks the shape of the tree, folder by folder:
# - layers point one way: each folder includes only the project headers of
#   the layers below it (CONTRIBUTING.md draws the picture);
# - host code stays in host folders: no shared file includes an OS header
#   or tests a host macro;
# - shared code needs no C++ exceptions: the shared folders compile with
#   -fno-exceptions -fno-rtti, as the DOS build compiles them.
# Prints each place that breaks a rule and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

hosts="posix|windows|dos"
os_headers="filesystem|fstream|iostream|thread|mutex|condition_variable|future|csignal|cstdio|chrono|random|locale|clocale"
host_macros="_WIN32|_WIN64|WIN32|__linux__|__gnu_linux__|__GLIBC__|__APPLE__|__MACH__|__FreeBSD__|__NetBSD__|__OpenBSD__|__unix__|__unix|_POSIX_VERSION|__MSDOS__|__DJGPP__|__i386__|__x86_64__|_MSC_VER|__MINGW32__|__MINGW64__|__CYGWIN__"
failed=0
complain() {
  echo "check_layers: $1"
  failed=1
}

# The project headers a file in `folder` may include, as an extended regex.
allowed_for() {
  local folder=$1 host
  case "$folder" in
    src/rules) echo '^rules/[^/]+$' ;;
    src/platform) echo '^(rules|platform)/[^/]+$' ;;
    src/platform/hosted) echo '^(rules|platform|platform/hosted)/[^/]+$' ;;
    src/platform/*)
      host=${folder#src/platform/}
      echo "^(rules|platform|platform/hosted|platform/$host)/[^/]+\$" ;;
    src/console) echo '^(rules|platform|console)/[^/]+$' ;;
    src/console/*)
      # A console back end may name its host's API header, nothing else of
      # the host's platform folder.
      host=${folder#src/console/}
      echo "^((rules|platform|console|console/$host)/[^/]+|platform/$host/[a-z]+_api\\.h)\$" ;;
    src/listbuilder) echo '^(rules|platform|console|listbuilder)/[^/]+$' ;;
    src/kvlcmd) echo '^(rules|platform|kvlcmd)/[^/]+$' ;;
    src) echo '^(rules|platform|console|listbuilder)/[^/]+$' ;;
    *) echo '^$' ;;
  esac
}

mapfile -t sources < <(find src -name '*.h' -o -name '*.cpp' | sort)
shared=()
for file in "${sources[@]}"; do
  folder=$(dirname "$file")
  allowed=$(allowed_for "$folder")
  while IFS= read -r included; do
    [[ $included =~ $allowed ]] || complain "$file includes \"$included\", outside its layer"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")

  if [[ ! $folder =~ ^src/(platform|console)/($hosts|hosted)$ ]]; then
    shared+=("$file")
    # The C++ library's own headers only, and none of those that call the
    # OS themselves: those belong to a host.
    while IFS= read -r included; do
      [[ $included =~ ^[a-z_]+$ ]] || complain "$file includes <$included>, a host's header"
      [[ $included =~ ^($os_headers)$ ]] && complain "$file includes <$included>, which calls the OS"
    done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
    if grep -nE "^\s*#\s*(if|ifdef|ifndef|elif).*\b($host_macros)\b" "$file"; then
      complain "$file tests a host macro"
    fi
  fi
done

# Every shared source compiles without exceptions and without RTTI.
compiler=${CXX:-g++}
mapfile -t shared_sources < <(printf '%s\n' "${shared[@]}" | grep '\.cpp$')
if ! printf '%s\n' "${shared_sources[@]}" |
    xargs -P "${KVL_JOBS:-8}" -n 4 "$compiler" -std=c++20 -fsyntax-only -fno-exceptions \
      -fno-rtti -Wall -Wextra -Werror -Isrc; then
  complain "shared code needs C++ exceptions or RTTI (see above)"
fi

if ((failed)); then exit 1; fi
echo "check_layers: ${#sources[@]} files keep to their layers; ${#shared_sources[@]} shared sources compile with -fno-exceptions -fno-rtti"
