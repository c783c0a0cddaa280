#!/usr/bin/env bash
# Throughput and latency of plan creation, the plan list and the diver profile on loopback
# with wrk (2 threads). The plan quota is lifted so every creation is stored.
# Usage: service/bench/run.sh [path/to/vodozor-server] [seconds] [connections]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../../build/bin/vodozor-server}
seconds=${2:-15}
connections=${3:-8}
work=$(mktemp -d)
"$server" --listen 127.0.0.1:0 --data-dir "$work" --password-cost min \
  --cap plans=100000000 >"$work/log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/log")
  [ -n "$port" ] && break
  sleep 0.1
done
base=http://127.0.0.1:$port
curl -sf -X POST "$base/api/auth/signup" -F email=bench@example.org -F name=Bench \
  -F password='bench mark 1' >/dev/null
code=$(tr -d '\r' <"$(ls "$work"/outbox/*.eml | tail -1)" | grep -E '^[0-9]{6}$')
export VODOZOR_TOKEN=$(curl -sf -X POST "$base/api/auth/verify-email" \
  -H 'Content-Type: application/json' -d "{\"email\":\"bench@example.org\",\"code\":\"$code\"}" |
  sed 's/.*"token":"\([^"]*\)".*/\1/')
echo "== POST /api/dive-plans (${connections} connections, ${seconds}s)"
wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/create_plan.lua" "$base"
# The list reads a library of 50 plans.
sqlite3 "$work/vodozor.db" "DELETE FROM plans WHERE id > 50"
echo "== GET /api/dive-plans, 50 plans (${connections} connections, ${seconds}s)"
wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/list_plans.lua" "$base"
echo "== GET /api/auth/profile/diver (${connections} connections, ${seconds}s)"
wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/profile.lua" "$base"
