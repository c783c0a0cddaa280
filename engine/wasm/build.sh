#!/usr/bin/env bash
# Builds the engine for WebAssembly with Debian's emscripten:
#   OUTDIR/vodozor-engine.mjs   ES module; default export is the factory
#   OUTDIR/vodozor-engine.wasm
# The module offers call(name, argumentsJson) -> JSON text, functionNames() -> JSON text and
# formatDisplayFixed/formatDisplayTrimmed(value, decimals) -> display text.
# Every engine/src/**/*.cpp is compiled; objects are rebuilt only when their source or any engine
# header changed, and the module is relinked only when an object or the source list changed.
# Usage: engine/wasm/build.sh OUTDIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: engine/wasm/build.sh OUTDIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$root"

# The compiler's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
# Debian ships a prebuilt, read-only system-library cache that holds what this build links.
# Should a flag ever need a library it lacks, a writable cache under build/ (seeded from the
# Debian one, kept between builds) takes over: set VODOZOR_EM_CACHE=writable to force it.
use_writable_cache() {
  local cache="$root/build/emcache"
  if [ ! -d "$cache/sysroot" ]; then
    mkdir -p "$cache"
    cp -a /usr/share/emscripten/cache/. "$cache/"
  fi
  export EM_CACHE="$cache" EM_FROZEN_CACHE=""
}
[ "${VODOZOR_EM_CACHE:-}" = writable ] && use_writable_cache

objects="$out/obj"
include="$out/include"
mkdir -p "$objects" "$include"
# Only nlohmann from /usr/include: the system's libc headers must not shadow emscripten's.
[ -e "$include/nlohmann" ] || ln -s /usr/include/nlohmann "$include/nlohmann"

mapfile -t sources < <(find engine/src -name '*.cpp' | LC_ALL=C sort)
sources+=(engine/wasm/bindings.cpp)
# Link-time optimisation over the engine and the C/C++ libraries (Debian's cache holds them as
# bitcode too), then binaryen's -O3: it inlines the library's small string members into the JSON
# writing, which the libraries' prebuilt objects otherwise call one by one. About half the time of
# a plan by name; see the README's performance section.
cxxflags=(-std=c++20 -O2 -flto -fwasm-exceptions -Wall -Wextra -Wpedantic -Iengine/include
  -Iengine/src -I"$include")
# call.js is the module's call(name, argumentsJson), on the exports of bindings.cpp.
linkflags=(-O3 -flto -fwasm-exceptions -lembind -sMODULARIZE -sEXPORT_ES6 -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXPORT_NAME=createVodozorEngine --post-js engine/wasm/call.js)
# Further flags for trying a variant into another OUTDIR (word-split):
#   VODOZOR_WASM_CXXFLAGS="-O3" VODOZOR_WASM_LINKFLAGS="--profiling-funcs" engine/wasm/build.sh /tmp/v
read -ra extra <<<"${VODOZOR_WASM_CXXFLAGS:-}"
cxxflags+=("${extra[@]}")
read -ra extra <<<"${VODOZOR_WASM_LINKFLAGS:-}"
linkflags+=("${extra[@]}")

newest_header=$(find engine/include engine/src -name '*.hpp' -printf '%T@\n' | sort -n | tail -1)
object_of() { local s=${1//\//_}; echo "$objects/${s%.cpp}.o"; }
# Objects made with other compiler flags are all rebuilt; other link flags relink.
flags_now="$(printf '%s\n' "${cxxflags[@]}")"
flags_stamp="$out/cxxflags.txt"
same_flags=0
[ -f "$flags_stamp" ] && [ "$(cat "$flags_stamp")" = "$flags_now" ] && same_flags=1
stale=()
for source in "${sources[@]}"; do
  object=$(object_of "$source")
  if ((!same_flags)) || [ ! -f "$object" ] || [ "$source" -nt "$object" ] ||
    awk -v h="${newest_header:-0}" -v o="$(stat -c %Y "$object")" 'BEGIN { exit !(h > o) }'; then
    stale+=("$source")
  fi
done

compile() {
  local source=$1 object
  object=$(object_of "$source")
  em++ "${cxxflags[@]}" -c "$source" -o "$object.tmp" && mv "$object.tmp" "$object"
}

try_build() {
  if ((${#stale[@]})); then
    echo "[wasm] compiling ${#stale[@]} source(s)"
    for source in "${stale[@]}"; do
      compile "$source" &
      # Two compilers at a time: the machine has two cores.
      while (($(jobs -rp | wc -l) >= 2)); do wait -n || return 1; done
    done
    while (($(jobs -rp | wc -l) > 0)); do wait -n || return 1; done
    printf '%s\n' "$flags_now" >"$flags_stamp"
  fi
  local list="$out/sources.txt" wasm="$out/vodozor-engine.wasm" relink=0
  # The link flags are part of what the module is made from.
  printf '%s\n' "${sources[@]}" "${linkflags[@]}" >"$list.new"
  if ! cmp -s "$list.new" "$list" || [ ! -f "$wasm" ] || [ ! -f "$out/vodozor-engine.mjs" ] ||
    [ engine/wasm/call.js -nt "$wasm" ]; then
    relink=1
  else
    for source in "${sources[@]}"; do
      [ "$(object_of "$source")" -nt "$wasm" ] && relink=1 && break
    done
  fi
  if ((relink)); then
    echo "[wasm] linking vodozor-engine.mjs"
    local objs=()
    for source in "${sources[@]}"; do objs+=("$(object_of "$source")"); done
    em++ "${linkflags[@]}" "${objs[@]}" -o "$out/vodozor-engine.mjs" || return 1
    mv "$list.new" "$list"
  else
    rm -f "$list.new"
    echo "[wasm] up to date"
  fi
}

log="$out/build.log"
if ! try_build 2>"$log"; then
  if grep -q "FROZEN_CACHE is set" "$log" && [ -z "${EM_CACHE:-}" ]; then
    echo "[wasm] the system cache lacks a library; using a writable cache under build/"
    use_writable_cache
    stale=("${sources[@]}")
    try_build || { echo "[wasm] build failed" >&2; exit 1; }
  else
    cat "$log" >&2
    echo "[wasm] build failed" >&2
    exit 1
  fi
fi
grep -v '^$' "$log" >&2 || true
