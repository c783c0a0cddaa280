#!/usr/bin/env bash
# The engine's native unit tests (GoogleTest, every engine/tests/*.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
test -x build/bin/vodozor-engine-tests || { echo "build/bin/vodozor-engine-tests is missing: run scripts/build.sh first" >&2; exit 1; }
build/bin/vodozor-engine-tests --gtest_brief=1
