#!/usr/bin/env bash
# The WebAssembly engine gives byte-identical results to the native one for every recorded call
# in engine/tests/calls/*.jsonl (through build/bin/vodozor-cli call and build/wasm in Node).
set -euo pipefail
cd "$(dirname "$0")/../.."
test -x build/bin/vodozor-cli || { echo "build/bin/vodozor-cli is missing: run scripts/build.sh first" >&2; exit 1; }
test -f build/wasm/vodozor-engine.wasm || { echo "build/wasm is missing: run scripts/build.sh first" >&2; exit 1; }
node engine/wasm/parity.mjs
