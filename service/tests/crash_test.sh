#!/usr/bin/env bash
# Kills vodozor-server with SIGKILL in the middle of a burst of writes, then checks that every
# write the server acknowledged is in the database and that the database is consistent.
# Usage: service/tests/crash_test.sh path/to/vodozor-server [postgresql://... database URL]
# Without a URL the server keeps its SQLite database in a temporary data folder.
set -euo pipefail
server=${1:?usage: crash_test.sh path/to/vodozor-server [database URL]}
database=${2:-}
unset VODOZOR_DATABASE
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A database may hold the accounts of an earlier run: this run's account is its own.
email=crash-$$-$(date +%s)@example.org
backend=(--data-dir "$work/data")
[ -z "$database" ] || backend+=(--database "$database")

start_server() {
  "$server" --listen 127.0.0.1:0 "${backend[@]}" --password-cost min \
    --limit signups=1000 --limit login-account=1000 >"$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "server did not start"; cat "$work/server.log"; exit 1
}

start_server
base=http://127.0.0.1:$port/api
curl -sf -X POST "$base/auth/signup" -F email="$email" -F name=Crash \
  -F password='crash test 1' >/dev/null
code=$(tr -d '\r' <"$(ls "$work"/data/outbox/*.eml | tail -1)" | grep -E '^[0-9]{6}$')
token=$(curl -sf -X POST "$base/auth/verify-email" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"code\":\"$code\"}" | sed 's/.*"token":"\([^"]*\)".*/\1/')
[ -n "$token" ] || { echo "no token"; exit 1; }

writer() {
  local n=$1 i=0 status
  while :; do
    i=$((i + 1))
    status=$(curl -s -o /dev/null -w '%{http_code}' -X POST "$base/dive-plans" \
      -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
      -d "{\"name\":\"w$n-$i\",\"max_depth\":30,\"bottom_time\":20,\"segments\":[1,2,3]}") || true
    if [ "$status" = 201 ]; then echo "w$n-$i" >>"$work/acked-$n"; else break; fi
  done
}
for n in 1 2 3 4; do writer "$n" & done
# Kill in the middle of the burst: once at least 40 writes were acknowledged (or after 20 s).
for _ in $(seq 200); do
  [ "$(cat "$work"/acked-* 2>/dev/null | wc -l)" -ge 40 ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
wait

acked=$(cat "$work"/acked-* | sort -u)
acked_count=$(printf '%s\n' "$acked" | grep -c . || true)
[ "$acked_count" -gt 0 ] || { echo "no write was acknowledged before the kill"; exit 1; }

if [ -z "$database" ]; then
  integrity=$(sqlite3 "$work/data/vodozor.db" 'PRAGMA integrity_check; PRAGMA foreign_key_check;')
  [ "$integrity" = ok ] || { echo "integrity check failed: $integrity"; exit 1; }
  stored=$(sqlite3 "$work/data/vodozor.db" 'SELECT name FROM plans' | sort -u)
  missing=$(comm -23 <(printf '%s\n' "$acked") <(printf '%s\n' "$stored"))
  if [ -n "$missing" ]; then
    echo "acknowledged writes lost: $(printf '%s\n' "$missing" | wc -l)"; exit 1
  fi
fi

# The server opens the crashed database again and serves every stored plan.
start_server
base=http://127.0.0.1:$port/api
token=$(curl -sf -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$email\",\"password\":\"crash test 1\"}" | sed 's/.*"token":"\([^"]*\)".*/\1/')
listed=$(curl -sf "$base/dive-plans" -H "Authorization: Bearer $token" |
  grep -o '"name":"w[0-9]*-[0-9]*"' | sed 's/"name":"\(.*\)"/\1/' | sort -u)
listed_count=$(printf '%s\n' "$listed" | grep -c . || true)
if [ -z "$database" ]; then
  stored_count=$(printf '%s\n' "$stored" | grep -c . || true)
  [ "$listed_count" -eq "$stored_count" ] || { echo "listed $listed_count, stored $stored_count"; exit 1; }
  echo "crash test (SQLite): $acked_count acknowledged writes, all kept ($stored_count stored); integrity ok"
else
  missing=$(comm -23 <(printf '%s\n' "$acked") <(printf '%s\n' "$listed"))
  if [ -n "$missing" ]; then
    echo "acknowledged writes lost: $(printf '%s\n' "$missing" | wc -l)"; exit 1
  fi
  echo "crash test (PostgreSQL): $acked_count acknowledged writes, all kept ($listed_count listed)"
fi
