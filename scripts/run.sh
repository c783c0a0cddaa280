#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vodozor with its embedded account service.
# Without a display, serves the same interface to a browser on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh Release

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/vodozor "$@"
fi

port=${VODOZOR_PORT:-8765}
data="${XDG_DATA_HOME:-$HOME/.local/share}/vodozor"
echo
echo "No display found: serving the interface to your browser instead."
echo "Open http://127.0.0.1:$port/ (account data in $data; e-mails in $data/outbox/). Ctrl+C stops."
exec build/bin/vodozor-server --serve-ui ui/dist --listen "127.0.0.1:$port" --data-dir "$data"
