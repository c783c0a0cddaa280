#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite, then prints one summary
# line per suite. Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh || exit 1
./scripts/build.sh Release || { echo "[test] build failed"; exit 1; }

passed=0
failed=0
summary=()
# Each suite's output is also kept, so the end of a failed one can be shown again beside the summary
# (a long run's first lines are often all a CI page keeps).
logs=build/test-logs
mkdir -p "$logs"
failures=()
for suite in scripts/suites/*.sh; do
  name=$(basename "$suite" .sh)
  echo
  echo "===== suite $name ====="
  start=$(date +%s)
  if bash "$suite" 2>&1 | tee "$logs/$name.log"; then
    passed=$((passed + 1))
    summary+=("suite $name: passed ($(($(date +%s) - start)) s)")
  else
    failed=$((failed + 1))
    summary+=("suite $name: FAILED ($(($(date +%s) - start)) s)")
    failures+=("$name")
  fi
done

for name in "${failures[@]}"; do
  echo
  echo "===== the end of failed suite $name (all of it: $logs/$name.log) ====="
  tail -n 60 "$logs/$name.log"
done

echo
echo "===== summary ====="
printf '%s\n' "${summary[@]}"
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
