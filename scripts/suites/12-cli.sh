#!/usr/bin/env bash
# vodozor-cli as a caller sees it: exit statuses, errors and output.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec cli/tests/cli_test.sh
