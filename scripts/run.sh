#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vodozor with its embedded account service.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh Release

if [ -x build/bin/vodozor ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/vodozor "$@"
elif [ -x build/bin/vodozor-server ] && [ -d ui/dist ]; then
  echo "No display found: serving the interface in the browser instead."
  exec build/bin/vodozor-server --serve-ui ui/dist --listen 127.0.0.1:8765 \
    --data-dir "${XDG_DATA_HOME:-$HOME/.local/share}/vodozor"
else
  echo "Example: a 40 m dive on air, no-decompression limit with GF 85:"
  echo '{"state":null,"depth":40,"gas":{"o2":21,"he":0},"gf":85}' | build/bin/vodozor-cli call noDecoLimit
fi
