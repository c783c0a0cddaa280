#!/usr/bin/env bash
# Fuzzes the engine's call dispatch for about a minute with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Any crash, leak, sanitizer report or input slower than 5 s fails.
# The fuzzer is its own small clang build in build/fuzz (objects reused while sources are
# unchanged); its seeds are the calls of engine/tests/calls/*.jsonl.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
seconds=${VODOZOR_FUZZ_SECONDS:-60}
mkdir -p "$out/obj" "$out/seeds" "$out/corpus"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -Iengine/include -Iengine/src)
mapfile -t sources < <(find engine/src -name '*.cpp' | LC_ALL=C sort)
sources+=(engine/fuzz/dispatch_fuzz.cpp)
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
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" -o "$out/dispatch_fuzz"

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
