#!/usr/bin/env bash
# Interface end-to-end tests: each test file starts its own vodozor-server serving ui/dist and
# drives Debian's Chromium through playwright-core (see ui/e2e/harness.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
shopt -s nullglob
tests=(ui/e2e/*.test.mjs)
if ((${#tests[@]} == 0)); then
  echo "no interface end-to-end tests"
  exit 0
fi
test -x build/bin/vodozor-server || { echo "build/bin/vodozor-server is missing: run scripts/build.sh first" >&2; exit 1; }
test -f ui/dist/index.html || { echo "ui/dist is missing: run scripts/build.sh first" >&2; exit 1; }
node --test --test-concurrency=1 "${tests[@]}"
