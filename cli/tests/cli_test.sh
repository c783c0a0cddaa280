#!/usr/bin/env bash
# What a caller of vodozor-cli relies on: exit statuses, one-line errors, nothing on stdout on error,
# an invalid plan still printed as a result.
set -uo pipefail
cd "$(dirname "$0")/../.."
cli=${VODOZOR_CLI:-build/bin/vodozor-cli}
example=examples/air-40m-20min.json
passed=0
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# check NAME EXPECTED_STATUS STDOUT_CHECK STDERR_LINES -- command...
check() {
  local name=$1 want=$2 out_check=$3 err_lines=$4
  shift 5
  "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  local ok=1
  [ "$status" -eq "$want" ] || ok=0
  case $out_check in
    empty) [ ! -s "$tmp/out" ] || ok=0 ;;
    *) grep -q -- "$out_check" "$tmp/out" || ok=0 ;;
  esac
  [ "$(wc -l <"$tmp/err")" -eq "$err_lines" ] || ok=0
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name (status $status, want $want)"
    head -c 300 "$tmp/out"; echo; head -c 300 "$tmp/err"
  fi
}

check "plan from a file" 0 '"isValid": true' 0 -- "$cli" plan "$example"
check "plan from stdin" 0 '"totalRuntime": 77' 0 -- sh -c "'$cli' plan < '$example'"
check "plan as a table" 0 'deco stop    3            25' 0 -- "$cli" plan --table "$example"
check "table verdict names the worst reason" 0 \
  'Verdict: danger - Not enough gas in Back Gas for a shared-gas emergency ascent' 0 -- \
  "$cli" plan --table "$example"
check "table deco time with switches and stop time" 0 \
  'deco time 45 min (with gas switches), stop time 45 min' 0 -- "$cli" plan --table "$example"
check "plan JSON carries the verdict" 0 '"level": "danger"' 0 -- "$cli" plan "$example"
check "malformed plan JSON" 2 empty 1 -- sh -c "echo '{\"maxDepth\": 40,' | '$cli' plan"
check "missing plan file" 2 empty 1 -- "$cli" plan /nonexistent/plan.json
check "invalid plan is still a result" 0 '"isValid": false' 0 -- \
  sh -c "sed 's/\"maxDepth\": 40/\"maxDepth\": -5/' '$example' | '$cli' plan"
check "call by name" 0 '"mod":33' 0 -- sh -c "echo '{\"o2\":32,\"he\":0,\"isBottomGas\":true,\"isDecoGas\":false}' | '$cli' call createGasMix"
check "unknown function" 2 empty 1 -- sh -c "echo '{}' | '$cli' call noSuchFunction"
check "malformed call JSON" 2 empty 1 -- sh -c "echo '{' | '$cli' call gasMixName"
# Plan files of the planner, the rebreather's bailout and the contingency table.
cat >"$tmp/plan.vodozor.json" <<EOF
{"format": "vodozor-plan", "formatVersion": 1, "document": {"name": "Air 40"}, "input": $(cat "$example")}
EOF
check "plan file plans like its input" 0 '"totalRuntime": 77' 0 -- "$cli" plan "$tmp/plan.vodozor.json"
sed 's/"formatVersion": 1/"formatVersion": 9/' "$tmp/plan.vodozor.json" >"$tmp/newer.vodozor.json"
check "plan file of a newer format" 2 empty 1 -- "$cli" plan "$tmp/newer.vodozor.json"
check "contingency table" 0 'Deeper and longer   45 m    25 min' 0 -- "$cli" plan --contingencies "$example"
rebreather='{"maxDepth":40,"bottomTime":30,"circuitType":"closed","ccrConfig":{"diluent":{"o2":21,"he":0},
"diluentTank":{"gas":{"o2":21,"he":0},"volume":3,"startPressure":200},
"o2Tank":{"gas":{"o2":100,"he":0},"volume":3,"startPressure":200}},
"bailoutConfig":{"enabled":true,"bailoutTanks":[{"gas":{"o2":21,"he":0},"volume":11.1,"startPressure":232}]}}'
check "rebreather plan carries its bailout" 0 '"litersAvailable": 2020.2' 0 -- sh -c "echo '$rebreather' | '$cli' plan"
# Logged dives: UDDF and Subsurface logs replayed through the model.
uddf=engine/tests/logs/two-dives.uddf
ssrf=engine/tests/logs/two-dives.ssrf
check "replay of a UDDF dive" 0 '"finalTissueState"' 0 -- "$cli" replay "$uddf"
check "replay of a chosen Subsurface dive" 0 '"dateTime": "2026-06-02T14:30:00"' 0 -- \
  "$cli" replay "$ssrf" --dive 2
check "replay as a table" 0 'Gas switch at minute 24.5, 21.0 m: Air -> EAN50' 0 -- \
  "$cli" replay --table "$uddf"
check "replay table marks a broken ceiling" 0 'CEILING BROKEN' 0 -- \
  "$cli" replay "$uddf" --dive 2 --table
check "dives of a log" 0 '"sampleCount": 93' 0 -- "$cli" replay --list "$ssrf"
check "replay of a dive the file lacks" 2 empty 1 -- "$cli" replay "$uddf" --dive 3
check "replay of a truncated log" 2 empty 1 -- sh -c "head -c 700 '$uddf' > '$tmp/cut.uddf' && '$cli' replay '$tmp/cut.uddf'"
check "replay of a missing file" 2 empty 1 -- "$cli" replay /nonexistent/log.uddf
check "replay with a bad dive number" 2 empty 1 -- "$cli" replay "$uddf" --dive zero
check "replay of a file above the size cap" 2 empty 1 -- sh -c "head -c 21000000 /dev/zero > '$tmp/huge.uddf' && '$cli' replay '$tmp/huge.uddf'"
check "unknown subcommand" 2 empty 1 -- "$cli" frobnicate

echo "cli: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
