#!/usr/bin/env bash
# The Debian package: built by CPack from build/, installed with apt, its three programs run
# from /usr/bin, then removed again.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VODOZOR_BUILD_DIR:-build}
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=""; fi
tmp=$(mktemp -d)
server=""
cleanup() {
  set +e
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  if dpkg-query -W -f='${Status}' vodozor 2>/dev/null | grep -q 'install ok installed'; then
    $SUDO dpkg -r vodozor >/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || {
  tail -n 30 "$tmp/cpack.log"
  fail "cpack"
}
deb=$(cd "$tmp" && ls vodozor_*.deb)
echo "package: $deb ($(du -k "$tmp/$deb" | cut -f1) KiB)"
echo "depends: $(dpkg-deb -f "$tmp/$deb" Depends)"
(cd "$tmp" && DEBIAN_FRONTEND=noninteractive $SUDO apt install -y -qq "./$deb" >"$tmp/apt.log" 2>&1) || {
  tail -n 20 "$tmp/apt.log"
  fail "apt install ./$deb"
}

for program in vodozor vodozor-server vodozor-cli; do
  [ -x "/usr/bin/$program" ] || fail "/usr/bin/$program is not installed"
  ! ldd "/usr/bin/$program" | grep -q 'not found' || fail "$program misses a library"
done
for file in vodozor-server.service vodozor-server.env air-40m-20min.json; do
  [ -f "/usr/share/vodozor/examples/$file" ] || fail "example $file is not installed"
done

/usr/bin/vodozor-cli plan /usr/share/vodozor/examples/air-40m-20min.json >"$tmp/plan.json" ||
  fail "vodozor-cli plan"
grep -q '"isValid": true' "$tmp/plan.json" || fail "vodozor-cli plan gave no valid plan"

# The installed server starts on a free port and answers.
/usr/bin/vodozor-server --listen 127.0.0.1:0 --data-dir "$tmp/data" >"$tmp/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 50); do
  port=$(grep -oE '127\.0\.0\.1:[0-9]+' "$tmp/server.log" | head -1 | cut -d: -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$tmp/server.log"; fail "vodozor-server did not start"; }
status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/api/auth/me")
[ "$status" = 401 ] || fail "vodozor-server answered $status to an anonymous /api/auth/me"

echo "package installed; vodozor-cli planned the example, vodozor-server answered, vodozor links"
