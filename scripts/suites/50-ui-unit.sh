#!/usr/bin/env bash
# Interface unit tests (Vitest, jsdom), a type check of the interface including its tests, and the
# formatting check (Prettier) of its sources.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
npx prettier --check "src/**/*.{ts,tsx,css}" "e2e/**/*.mjs" --log-level warn
npx tsc -p tsconfig.json
npx vitest run
