#!/usr/bin/env bash
# Builds everything: the engine for WebAssembly, the interface, then every native program
# (build/bin/vodozor-cli, vodozor-server, vodozor) with their tests.
# Usage: scripts/build.sh [Release|Debug]
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-Release}
say() { printf '[build] %s\n' "$*"; }
jobs=$(nproc)

if [ -x engine/wasm/build.sh ]; then
  say "engine -> WebAssembly"
  engine/wasm/build.sh build/wasm
fi

if [ -f ui/package.json ]; then
  say "interface"
  (cd ui && npm run build --silent)
fi

say "native ($config)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
cmake --build build -j "$jobs"
