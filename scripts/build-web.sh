#!/usr/bin/env bash
# Builds the static site of the browser build: scripts/build-web.sh DESKTOP_BUILD WEB_BUILD [JOBS]
# The desktop build must have made its asset tree (DESKTOP_BUILD/data) first.
#   scripts/build-web.sh --check DIR   compiles one small program with the same compiler set-up in DIR
#                                      (a quick check that emscripten works for the user running it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Emscripten parses its output with acorn from Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# Emscripten's library cache. Debian ships it prebuilt and frozen: it is only read, never written
# nor locked, so it serves root and every other user as it is (an empty cache of our own would not:
# a frozen cache never builds what is missing). A cache that is not frozen but cannot be written is
# copied once into the build folder, so that what it holds already is not built again.
use_cache() {
  local web="$1" cache frozen
  [ -n "${EM_CACHE:-}" ] && return 0
  cache="$(em-config CACHE 2>/dev/null || true)"
  frozen="$(em-config FROZEN_CACHE 2>/dev/null || true)"
  if [ "$frozen" = "True" ] || [ -z "$cache" ] || [ -w "$cache" ]; then return 0; fi
  export EM_CACHE="$web/em-cache"
  if [ ! -d "$EM_CACHE" ]; then
    rm -rf "$EM_CACHE.part"
    mkdir -p "$EM_CACHE.part"
    [ -d "$cache" ] && cp -a "$cache/." "$EM_CACHE.part/" 2>/dev/null || true
    rm -f "$EM_CACHE.part/cache.lock"
    mv "$EM_CACHE.part" "$EM_CACHE"
  fi
}

if [ "${1:-}" = "--check" ]; then
  dir="$(mkdir -p "$2" && cd "$2" && pwd)"
  use_cache "$dir"
  printf '#include <cstdio>\n#include <stdexcept>\nint main() { try { throw std::runtime_error("x"); } catch (const std::exception& e) { std::puts(e.what()); } }\n' > "$dir/check.cpp"
  em++ -fexceptions -O1 "$dir/check.cpp" -o "$dir/check.js" -sENVIRONMENT=web
  echo "web: emscripten compiles for $(id -un) (cache ${EM_CACHE:-$(em-config CACHE)})"
  exit 0
fi

desktop="$(cd "${1:-build}" && pwd)"
web="${2:-build-web}"
jobs="${3:-$(nproc)}"
mkdir -p "$web"
web="$(cd "$web" && pwd)"
use_cache "$web"
if [ ! -f "$web/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSKELMIR_DESKTOP_DATA="$desktop/data" ${SKELMIR_WEB_CMAKE_ARGS:-}
fi
cmake --build "$web" -j "$jobs"
size=$(du -sb "$web/site" | cut -f1)
echo "web: the site is in $web/site ($((size / 1024)) KiB)"
