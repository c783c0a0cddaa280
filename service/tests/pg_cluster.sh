#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the service's tests.
#
#   pg_cluster.sh start DIR   creates a cluster in DIR (made if missing) listening on a free
#                             loopback port, waits until it accepts connections and prints its
#                             URL: postgresql://postgres@127.0.0.1:<port>/postgres
#   pg_cluster.sh stop DIR    stops the cluster at once and removes DIR (nothing if DIR is gone;
#                             a DIR holding anything but a cluster of this script is left alone)
#
# The cluster runs as the `postgres` system user when called as root (PostgreSQL refuses root),
# accepts only local connections without a password (trust: for tests only), keeps its socket
# inside DIR and keeps fsync on, so a committed transaction is on disk as in production.
# PG_BIN chooses the PostgreSQL programs (default: the newest /usr/lib/postgresql/*/bin).
set -euo pipefail

usage() {
  echo "usage: pg_cluster.sh start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$2
[ -n "$dir" ] && [ "$dir" != / ] || usage

fail() {
  echo "pg_cluster: $*" >&2
  exit 1
}

find_bin() {
  if [ -n "${PG_BIN:-}" ]; then
    echo "$PG_BIN"
    return
  fi
  local newest
  newest=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$newest" ] && [ -x "$newest/pg_ctl" ] ||
    fail "no PostgreSQL server programs under /usr/lib/postgresql (Debian package postgresql)"
  echo "$newest"
}

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

start() {
  local bin port url attempt
  bin=$(find_bin)
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || fail "no system user postgres (Debian package postgresql)"
  fi
  [ ! -e "$dir/data" ] || fail "$dir/data already exists"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  mkdir -p "$dir/socket"
  [ "$(id -u)" -ne 0 ] || chown -R postgres:postgres "$dir"
  if ! as_owner test -w "$dir/socket"; then
    rm -rf "$dir"
    fail "$dir is not reachable for the user postgres (a parent folder is closed to it: give a folder of its own, e.g. from mktemp -d)"
  fi

  # initdb's own flush is skipped (the cluster is thrown away); the server keeps fsync on.
  if ! as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
    --locale=C --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    cleanup_failed
    fail "initdb failed"
  fi
  cat >>"$dir/data/postgresql.conf" <<EOF

# Throwaway test cluster
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/socket'
fsync = on
synchronous_commit = on
full_page_writes = on
max_connections = 300
EOF

  # The port is free when chosen but another process may take it before the server binds it:
  # try again with another one.
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port" start >"$dir/pg_ctl.log" 2>&1; then
      url="postgresql://postgres@127.0.0.1:$port/postgres"
      if as_owner "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" -t 10; then
        echo "$url"
        return 0
      fi
      echo "pg_cluster: the cluster started but does not answer on port $port" >&2
      break
    fi
    grep -q 'could not bind\|Address already in use' "$dir/server.log" 2>/dev/null || break
    echo "pg_cluster: port $port was taken, trying another (attempt $attempt)" >&2
  done
  echo "pg_cluster: the cluster did not start; its log:" >&2
  cat "$dir/pg_ctl.log" "$dir/server.log" >&2 2>/dev/null || true
  cleanup_failed
  fail "could not start PostgreSQL in $dir"
}

# Leaves nothing behind after a failed start.
cleanup_failed() {
  stop_quietly
  rm -rf "$dir"
}

stop_quietly() {
  local bin pid
  bin=$(find_bin)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  # Should pg_ctl not have managed, end the postmaster named in its pid file.
  if [ -f "$dir/data/postmaster.pid" ]; then
    pid=$(head -1 "$dir/data/postmaster.pid")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -QUIT "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
}

stop() {
  [ -d "$dir" ] || return 0
  # Only a folder this script made a cluster in (or an empty one) is removed.
  if [ -n "$(ls -A "$dir")" ] && [ ! -e "$dir/socket" ] && [ ! -e "$dir/data/PG_VERSION" ]; then
    fail "$dir holds no cluster of this script; left as it is"
  fi
  stop_quietly
  rm -rf "$dir"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
