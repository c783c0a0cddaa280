#!/usr/bin/env bash
# Fuzzes the engine's call dispatch for about a minute, then the dive-log readers (UDDF and
# Subsurface logs, replayed and replanned) for half a minute, with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Any crash, leak, sanitizer report or input slower than 5 s fails.
# The fuzzers are their own small clang build in build/fuzz (objects reused while sources are
# unchanged); the dispatch's seeds are the calls of engine/tests/calls/*.jsonl, the readers' the
# logs of engine/tests/logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
seconds=${VODOZOR_FUZZ_SECONDS:-60}
log_seconds=${VODOZOR_LOG_FUZZ_SECONDS:-30}
mkdir -p "$out/obj" "$out/seeds" "$out/corpus" "$out/log-seeds" "$out/log-corpus"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -Iengine/include -Iengine/src)
mapfile -t sources < <(find engine/src -name '*.cpp' | LC_ALL=C sort)
sources+=(engine/fuzz/dispatch_fuzz.cpp engine/fuzz/log_fuzz.cpp)
newest_header=$(find engine/include engine/src -name '*.hpp' -printf '%T@\n' | sort -n | tail -1)

objects=()
pids=()
for source in "${sources[@]}"; do
  object="$out/obj/$(echo "${source%.cpp}" | tr / _).o"
  objects+=("$object")
  if [ ! -f "$object" ] || [ "$source" -nt "$object" ] ||
    awk -v h="${newest_header:-0}" -v o="$(stat -c %Y "$object")" 'BEGIN { exit !(h > o) }'; then
    clang++ "${flags[@]}" -c "$source" -o "$object" &
    pids+=($!)
    if ((${#pids[@]} >= 2)); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
engine_objects=()
for object in "${objects[@]}"; do
  case $object in *_fuzz.o) ;; *) engine_objects+=("$object") ;; esac
done
clang++ -fsanitize=fuzzer,address,undefined "${engine_objects[@]}" \
  "$out/obj/engine_fuzz_dispatch_fuzz.o" -o "$out/dispatch_fuzz"
clang++ -fsanitize=fuzzer,address,undefined "${engine_objects[@]}" \
  "$out/obj/engine_fuzz_log_fuzz.o" -o "$out/log_fuzz"

# One seed per recorded call: "<function>\n<argument text>".
rm -f "$out/seeds"/*
node -e '
  const fs = require("fs"), path = require("path");
  const [dir, out] = process.argv.slice(1);
  let n = 0;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith(".jsonl"))) {
    for (const line of fs.readFileSync(path.join(dir, file), "utf8").split("\n")) {
      if (!line.trim()) continue;
      const call = JSON.parse(line);
      const args = call.args === undefined ? "" : typeof call.args === "string" ? call.args : JSON.stringify(call.args);
      fs.writeFileSync(path.join(out, `seed-${++n}`), `${call.fn}\n${args}`);
    }
  }
  console.log(`[fuzz] ${n} seeds`);
' engine/tests/calls "$out/seeds"

log="$out/fuzz.log"
echo "[fuzz] running for ${seconds} s"
if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/dispatch_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=16384 \
  -dict=engine/fuzz/json.dict -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$out/seeds" >"$log" 2>&1; then
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
  echo "[fuzz] passed"
else
  tail -n 60 "$log"
  echo "[fuzz] FAILED: see $log and the crash-/leak-/timeout- file in $out"
  exit 1
fi

# The log readers: seeded with the hand-written logs of the engine's tests.
rm -f "$out/log-seeds"/*
cp engine/tests/logs/* "$out/log-seeds/"
log="$out/log-fuzz.log"
echo "[fuzz] dive-log readers: running for ${log_seconds} s"
if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/log_fuzz" -max_total_time="$log_seconds" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
  -dict=engine/fuzz/log.dict -artifact_prefix="$out/log-" -print_final_stats=1 \
  "$out/log-corpus" "$out/log-seeds" >"$log" 2>&1; then
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
  echo "[fuzz] passed"
else
  tail -n 60 "$log"
  echo "[fuzz] FAILED: see $log and the crash-/leak-/timeout- file in $out (prefix log-)"
  exit 1
fi
