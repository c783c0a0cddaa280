#!/usr/bin/env bash
# Installs whatever this checkout needs and is missing: Debian packages and the interface's npm
# packages. Safe to run again; it only installs what is not there yet.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { printf '[setup] %s\n' "$*"; }

packages=$(grep -v '^\s*#' scripts/packages.txt | grep -v '^\s*$')
missing=()
# Node.js with npm may come from Debian or from another packager; only the commands matter.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  say "installing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then SUDO=sudo; else
      say "ERROR: these packages are missing and I am not root (and there is no sudo): ${missing[*]}"
      exit 1
    fi
  else SUDO=""; fi
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get update -qq; then
    say "ERROR: apt-get update failed; check the network or the Debian mirror settings."
    exit 1
  fi
  if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/vodozor-apt.log 2>&1; then
    tail -n 20 /tmp/vodozor-apt.log
    say "ERROR: could not install: ${missing[*]} (full log: /tmp/vodozor-apt.log)"
    exit 1
  fi
else
  say "Debian packages: all present"
fi

# npm packages of the interface (lock file committed; npm ci only when the lock changed).
if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.vodozor-lock
  if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
    say "installing the interface's npm packages"
    if ! (cd ui && npm ci --no-audit --no-fund --loglevel=error); then
      say "ERROR: npm ci failed in ui/; check access to the npm registry."
      exit 1
    fi
    cp ui/package-lock.json "$stamp"
  else
    say "npm packages: up to date"
  fi
fi
