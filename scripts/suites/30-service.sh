#!/usr/bin/env bash
# The account service: HTTP tests against an in-process server, the SIGKILL crash test and the
# hostile-request run against the real vodozor-server (of build/, or of VODOZOR_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VODOZOR_BUILD_DIR:-build}
"$build/bin/vodozor-service-tests" --gtest_brief=1
service/tests/crash_test.sh "$build/bin/vodozor-server"
python3 service/tests/hostile_run.py "$build/bin/vodozor-server"
