#!/usr/bin/env bash
# Fuzzes the account service's input parsers with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, each for VODOZOR_SERVICE_FUZZ_SECONDS (20 s by default): request
# heads as the server reads them (Boost.Beast's parser with the service's limits and head checks,
# then the body and a multipart form), the multipart/form-data parser alone, and the profile
# picture decoders (PNG, JPEG, WebP with the default bound on decoded bytes). Any crash, leak,
# sanitizer report or input slower than 5 s fails. Each fuzzer is built with clang from only the
# service sources it needs, in build/fuzz (objects reused while sources are unchanged); the seeds
# are the hand-made inputs of service/fuzz/seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz/service
seconds=${VODOZOR_SERVICE_FUZZ_SECONDS:-20}
mkdir -p "$out/obj"

flags=(-std=c++20 -g -O1 "-fsanitize=fuzzer-no-link,address,undefined" -fno-sanitize-recover=all
  -Iservice/include -Iservice/src)
newest_header=$(find service/include service/src -name '*.hpp' -printf '%T@\n' | sort -n | tail -1)

# compile SOURCE...: objects in $out/obj, rebuilt when the source or any service header is newer.
compile() {
  local source object pids=()
  for source in "$@"; do
    object="$out/obj/$(echo "${source%.cpp}" | tr / _).o"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] ||
      awk -v h="${newest_header:-0}" -v o="$(stat -c %Y "$object")" 'BEGIN { exit !(h > o) }'; then
      nice -n 10 clang++ "${flags[@]}" -c "$source" -o "$object" &
      pids+=($!)
      if ((${#pids[@]} >= 2)); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}
object() { echo "$out/obj/$(echo "${1%.cpp}" | tr / _).o"; }

compile service/src/http.cpp service/src/http_head.cpp service/src/avatar.cpp \
  service/fuzz/http_head_fuzz.cpp service/fuzz/multipart_fuzz.cpp service/fuzz/avatar_fuzz.cpp
link=(clang++ "-fsanitize=fuzzer,address,undefined")
"${link[@]}" "$(object service/fuzz/http_head_fuzz.cpp)" "$(object service/src/http_head.cpp)" \
  "$(object service/src/http.cpp)" -o "$out/http_head_fuzz"
"${link[@]}" "$(object service/fuzz/multipart_fuzz.cpp)" "$(object service/src/http.cpp)" \
  -o "$out/multipart_fuzz"
"${link[@]}" "$(object service/fuzz/avatar_fuzz.cpp)" "$(object service/src/avatar.cpp)" \
  -lpng -ljpeg -lwebp -lstb -o "$out/avatar_fuzz"

# run NAME SEEDS MAX_LEN: fuzzes $out/NAME_fuzz from service/fuzz/seeds/SEEDS.
run() {
  local name=$1 seeds=$2 max_len=$3 log="$out/$1.log"
  mkdir -p "$out/$name-corpus"
  echo "[fuzz] service $name: running for ${seconds} s"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    nice -n 10 "$out/${name}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len="$max_len" -artifact_prefix="$out/$name-" -print_final_stats=1 \
    "$out/$name-corpus" "service/fuzz/seeds/$seeds" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
    echo "[fuzz] passed"
  else
    tail -n 60 "$log"
    # The input that failed, so it can be replayed from wherever this output is read.
    for artifact in "$out/$name"-*-*; do
      [ -f "$artifact" ] || continue
      echo "[fuzz] $(basename "$artifact") ($(stat -c %s "$artifact") bytes), base64 of its first 4 KiB:"
      head -c 4096 "$artifact" | base64 -w 100
    done
    echo "[fuzz] FAILED: see $log and the crash-/leak-/timeout- file in $out (prefix $name-)"
    return 1
  fi
}

status=0
run http_head http 65536 || status=1
run multipart multipart 65536 || status=1
run avatar avatar 262144 || status=1
exit "$status"
