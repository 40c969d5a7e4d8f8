#!/usr/bin/env bash
# Installs the Debian packages that cmake/deps.cmake lists. With --program only those on its "# apt:" lines,
# which building and running the program needs (scripts/run); otherwise those on its "# apt-tests:" lines too,
# the test tools of tests/package.json and the German locale the number-format test needs. Does nothing when
# everything is there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests=true
[ "${1:-}" != "--program" ] || tests=false
lines='^# apt: *'
[ "$tests" = false ] || lines='^# apt\(-tests\)\?: *'
mapfile -t pkgs < <(sed -n "s/$lines//p" "$root/cmake/deps.cmake" | tr ' ' '\n' | sed '/^$/d')

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm comes with some builds of nodejs and is a package of its own in Debian's.
if [ "$tests" = true ] && ! command -v npm >/dev/null 2>&1 && [[ " ${missing[*]} " != *" npm "* ]]; then
  missing+=(npm)
fi
locale=false
if [ "$tests" = true ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  locale=true
fi

sudo=""
if [ "$(id -u)" -ne 0 ] && { [ ${#missing[@]} -gt 0 ] || [ "$locale" = true ]; }; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    # A user who is not root, on a machine without sudo: what is missing, and the one command root runs.
    steps=()
    [ ${#missing[@]} -eq 0 ] || steps+=("apt-get update && apt-get install -y --no-install-recommends ${missing[*]}")
    [ "$locale" = false ] || steps+=("localedef -i de_DE -f UTF-8 de_DE.UTF-8")
    command=${steps[0]}
    [ ${#steps[@]} -lt 2 ] || command="$command && ${steps[1]}"
    echo "scripts/deps.sh: missing, and there is no sudo to install it with:" >&2
    [ ${#missing[@]} -eq 0 ] || echo "  the packages ${missing[*]}" >&2
    [ "$locale" = false ] || echo "  the locale de_DE.UTF-8" >&2
    echo "Install it as root with this command, then run this again:" >&2
    echo "  su -c '$command'" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
fi
if [ "$locale" = true ]; then
  echo "Making the locale de_DE.UTF-8"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
[ "$tests" = true ] || exit 0

# SheetJS, pinned by tests/package-lock.json.
if [ ! -d "$root/tests/node_modules/xlsx" ]; then
  echo "Installing the test tools of tests/package.json"
  (cd "$root/tests" && npm ci --no-audit --no-fund)
fi
