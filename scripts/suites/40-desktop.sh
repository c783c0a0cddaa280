#!/usr/bin/env bash
# The desktop shell: its unit tests, then the real window under a virtual X server.
set -uo pipefail
cd "$(dirname "$0")/../.."
bin=build/bin/vodozor
driver=build/bin/vodozor_window_driver
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$bin" ] || fail "$bin is missing (run scripts/build.sh)"
[ -x "$driver" ] || fail "$driver is missing (run scripts/build.sh)"

build/bin/vodozor_desktop_tests --gtest_brief=1 || fail "desktop unit tests"

work=$(mktemp -d /tmp/vodozor-desktop.XXXXXX)
echo "[desktop] work folder $work"

# Without a display the program says so and fails.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --service-url http://127.0.0.1:9/api \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -ne 0 ] && grep -q 'no display' "$work/nodisplay.err" ||
  fail "no display: status $status, $(cat "$work/nodisplay.err")"
# A configuration that cannot be built: one line on standard error, status 101.
"$bin" --service-url ftp://example.com >/dev/null 2>"$work/badconfig.err"
status=$?
[ "$status" -eq 101 ] && [ "$(wc -l <"$work/badconfig.err")" -eq 1 ] ||
  fail "bad configuration: status $status, $(cat "$work/badconfig.err")"

# The product knows none of the window test driver's switches.
"$bin" --exit-after-boot >/dev/null 2>"$work/testswitch.err"
status=$?
[ "$status" -eq 101 ] && grep -q 'unknown option: --exit-after-boot' "$work/testswitch.err" ||
  fail "a test switch given to the product: status $status, $(cat "$work/testswitch.err")"

timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" desktop/tests/window_smoke.sh "$PWD/$bin" "$PWD/$driver" "$work" ||
  fail "window smoke test (files in $work)"
rm -rf "$work"
echo "[desktop] passed"
