#!/usr/bin/env bash
# The account service on each database backend: HTTP tests against an in-process server, the
# SIGKILL crash test and the run of several instances against the real vodozor-server (of
# build/, or of VODOZOR_BUILD_DIR); the hostile-request run. First on SQLite, then on a
# throwaway PostgreSQL cluster started here and removed on exit.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VODOZOR_BUILD_DIR:-build}
server=$build/bin/vodozor-server

# Until the server takes --database, its rate-limit counters live in the process and only one
# instance per database is tested.
postgres=yes
single=()
if ! "$server" --help 2>&1 | grep -q -- '--database'; then
  postgres=no
  single=(--single)
fi

echo "== SQLite"
"$build/bin/vodozor-service-tests" --gtest_brief=1
service/tests/crash_test.sh "$server"
python3 service/tests/instances_run.py "$server" "${single[@]}"
python3 service/tests/hostile_run.py "$server"

if [ "$postgres" = no ]; then
  echo "== PostgreSQL: left out, this vodozor-server has no --database"
  exit 0
fi
echo "== PostgreSQL"
cluster=$(mktemp -d)
trap 'service/tests/pg_cluster.sh stop "$cluster"' EXIT
url=$(service/tests/pg_cluster.sh start "$cluster")
VODOZOR_TEST_POSTGRES=$url "$build/bin/vodozor-service-tests" --gtest_brief=1
service/tests/crash_test.sh "$server" "$url"
python3 service/tests/instances_run.py "$server" "$url"
