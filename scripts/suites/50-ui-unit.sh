#!/usr/bin/env bash
# Interface unit tests (Vitest, jsdom) and a type check of the interface including its tests.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
npx tsc -p tsconfig.json
npx vitest run
