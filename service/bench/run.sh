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
unset VODOZOR_DATABASE
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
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

# Processor time (clock ticks) used so far by the given processes and the children they reaped.
ticks() {
  local total=0 p fields
  for p in "$@"; do
    [ -r "/proc/$p/stat" ] || continue
    fields=$(sed 's/.*) //' "/proc/$p/stat")
    total=$((total + $(echo "$fields" | awk '{ print $12 + $13 + $14 + $15 }')))
  done
  echo "$total"
}
# The processes of the throwaway cluster: the postmaster and its children.
cluster_pids() {
  [ -n "$cluster" ] || return 0
  local postmaster
  postmaster=$(head -1 "$cluster/data/postmaster.pid")
  echo "$postmaster"
  ps -o pid= --ppid "$postmaster"
}

# Processor time (clock ticks) the whole machine has spent busy so far.
busy_ticks() { awk '$1 == "cpu" { print $2 + $3 + $4 + $7 + $8 + $9 }' /proc/stat; }

summary=()
measure() {
  local title=$1 script=$2 out server_before db_before busy_before server_used db_used others
  echo "== $title (${connections} connections, ${seconds}s)"
  server_before=$(ticks "$pid")
  db_before=$(ticks $(cluster_pids))
  busy_before=$(busy_ticks)
  # wrk's own processor time comes from `times` (the children of the substitution's shell).
  out=$(
    wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/$script" "$base"
    times >"$work/times"
    tail -1 "$work/times" | awk '{ gsub(/[ms]/, " "); print "wrk-cpu", $1 * 60 + $2 + $3 * 60 + $4 }'
  )
  server_used=$(($(ticks "$pid") - server_before))
  db_used=$(($(ticks $(cluster_pids)) - db_before))
  # What the rest of the machine used meanwhile, in cores: other programs, and the kernel's
  # threads doing disk and network work for the run.
  others=$(($(busy_ticks) - busy_before - server_used - db_used))
  echo "$out"
  summary+=("$(printf '%s\n' "$out" | awk -v title="$title" -v server="$server_used" \
    -v db="$db_used" -v hz="$(getconf CLK_TCK)" -v cluster="$cluster" -v others="$others" \
    -v seconds="$seconds" '
    $1 == "wrk-cpu" { wrk = $2 }
    $2 == "requests" && $3 == "in" { requests = $1 }
    $1 == "Requests/sec:" { rate = $2 }
    $1 == "50%" { p50 = $2 }
    $1 == "99%" { p99 = $2 }
    /Non-2xx/ { errors = errors " non-2xx " $NF }
    /Socket errors/ { errors = errors " " $0 }
    END {
      cpu = sprintf("%.2f ms", 1000 * server / hz / requests)
      if (cluster != "") cpu = cpu sprintf(" + %.2f ms", 1000 * db / hz / requests)
      rest = (others / hz - wrk) / seconds
      printf "| %s | %.0f req/s | %s | %s | %s | %.2f | %.2f |%s\n", title, rate, p50, p99, cpu,
        wrk / seconds, rest < 0 ? 0 : rest, errors
    }')")
}

# Plan creation by one diver on every connection (each creation counts that diver's plans for
# the quota and, on PostgreSQL, takes the diver's lock), then by eight divers in turn.
VODOZOR_TOKEN=$(account writer)
export VODOZOR_TOKEN
measure "POST /api/dive-plans (one diver)" create_plan.lua
VODOZOR_TOKENS=$(for i in $(seq 8); do account "writer$i" && echo; done)
export VODOZOR_TOKENS
measure "POST /api/dive-plans (8 divers)" create_plan.lua
unset VODOZOR_TOKENS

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
echo "== $label, wrk 2 threads x $connections connections, ${seconds} s each; load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| Request | Throughput | p50 | p99 | processor time per request (server + database) | wrk (cores) | rest of the machine (cores) |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
