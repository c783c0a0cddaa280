#!/usr/bin/env bash
# The account service on each database backend: HTTP tests against an in-process server, the
# SIGKILL crash test and the run of several instances against the real vodozor-server (of
# build/, or of VODOZOR_BUILD_DIR); the hostile-request run. First on SQLite, then on a
# throwaway PostgreSQL cluster started here and removed on exit.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VODOZOR_BUILD_DIR:-build}
server=$build/bin/vodozor-server
# The database of each half is chosen here, whatever the caller's environment names.
unset VODOZOR_DATABASE VODOZOR_TEST_POSTGRES

echo "== SQLite"
"$build/bin/vodozor-service-tests" --gtest_brief=1
service/tests/crash_test.sh "$server"
python3 service/tests/instances_run.py "$server"
python3 service/tests/hostile_run.py "$server"

echo "== PostgreSQL"
cluster=$(mktemp -d)
trap 'service/tests/pg_cluster.sh stop "$cluster"' EXIT
url=$(service/tests/pg_cluster.sh start "$cluster")
VODOZOR_TEST_POSTGRES=$url "$build/bin/vodozor-service-tests" --gtest_brief=1
service/tests/crash_test.sh "$server" "$url"
# The instances start together on a database of their own, new to both.
psql -X "$url" -qc 'CREATE DATABASE instances'
python3 service/tests/instances_run.py "$server" "${url%/*}/instances"
