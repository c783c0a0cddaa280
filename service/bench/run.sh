#!/usr/bin/env bash
# Throughput and latency of plan creation, the plan list and the diver profile on loopback
# with wrk (2 threads), authenticated. The plan quota is lifted so every creation is stored.
# Usage: service/bench/run.sh [path/to/vodozor-server] [seconds] [connections] [database]
# database: sqlite (default: a temporary data folder), postgres (a throwaway PostgreSQL cluster
# started for the run) or a postgresql:// URL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../../build/bin/vodozor-server}
seconds=${2:-15}
connections=${3:-8}
database=${4:-sqlite}
work=$(mktemp -d)
cluster=""
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$cluster" ] || "$here/../tests/pg_cluster.sh" stop "$cluster"
  rm -rf "$work"
}
trap cleanup EXIT

backend=(--data-dir "$work/data")
case $database in
  sqlite) label=SQLite ;;
  postgres)
    cluster=$(mktemp -d)
    database=$("$here/../tests/pg_cluster.sh" start "$cluster")
    backend+=(--database "$database")
    label="PostgreSQL (throwaway cluster)"
    ;;
  postgresql://* | postgres://*)
    backend+=(--database "$database")
    label=PostgreSQL
    ;;
  *)
    echo "usage: run.sh [server] [seconds] [connections] [sqlite|postgres|postgresql://...]" >&2
    exit 2
    ;;
esac

"$server" --listen 127.0.0.1:0 "${backend[@]}" --password-cost min \
  --cap plans=100000000 >"$work/log" 2>&1 &
pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start:"; cat "$work/log"; exit 1; }
base=http://127.0.0.1:$port

# Signs a diver up (an address of its own: a PostgreSQL database may hold earlier runs) and
# prints a session token.
account() {
  local email=bench-$1-$$-$(date +%s)@example.org code
  curl -sf -X POST "$base/api/auth/signup" -F email="$email" -F name=Bench \
    -F password='bench mark 1' >/dev/null
  code=$(tr -d '\r' <"$(grep -l "^To: $email" "$work"/data/outbox/*.eml | tail -1)" |
    grep -E '^[0-9]{6}$')
  curl -sf -X POST "$base/api/auth/verify-email" -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"code\":\"$code\"}" | sed 's/.*"token":"\([^"]*\)".*/\1/'
}

summary=()
measure() {
  local title=$1 script=$2 out
  echo "== $title (${connections} connections, ${seconds}s)"
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/$script" "$base")
  echo "$out"
  summary+=("$(printf '%s\n' "$out" | awk -v title="$title" '
    $1 == "Requests/sec:" { rate = $2 }
    $1 == "50%" { p50 = $2 }
    $1 == "99%" { p99 = $2 }
    /Non-2xx/ { errors = errors " non-2xx " $NF }
    /Socket errors/ { errors = errors " " $0 }
    END { printf "| %s | %.0f req/s | %s | %s |%s\n", title, rate, p50, p99, errors }')")
}

VODOZOR_TOKEN=$(account writer)
export VODOZOR_TOKEN
measure "POST /api/dive-plans" create_plan.lua

# The list reads a library of 50 plans of another diver.
VODOZOR_TOKEN=$(account reader)
for i in $(seq 50); do
  curl -sf -o /dev/null -X POST "$base/api/dive-plans" -H "Authorization: Bearer $VODOZOR_TOKEN" \
    -H 'Content-Type: application/json' \
    -d "{\"name\":\"plan $i\",\"max_depth\":45,\"bottom_time\":25,\"total_runtime\":82.5,\"segments\":[]}"
done
measure "GET /api/dive-plans (50 plans)" list_plans.lua
measure "GET /api/auth/profile/diver" profile.lua

echo
echo "== $label, wrk 2 threads x $connections connections, ${seconds} s each; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| Request | Throughput | p50 | p99 |"
echo "|---|---|---|---|"
printf '%s\n' "${summary[@]}"
