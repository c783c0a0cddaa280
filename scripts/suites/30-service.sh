#!/usr/bin/env bash
# The account service: HTTP tests against an in-process server, then the SIGKILL crash test
# against the real build/bin/vodozor-server.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/vodozor-service-tests --gtest_brief=1
service/tests/crash_test.sh build/bin/vodozor-server
