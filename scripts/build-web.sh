#!/usr/bin/env bash
# Builds the static site of the browser build: scripts/build-web.sh DESKTOP_BUILD WEB_BUILD [JOBS]
# The desktop build must have made its asset tree (DESKTOP_BUILD/data) first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
desktop="$(cd "${1:-build}" && pwd)"
web="${2:-build-web}"
jobs="${3:-$(nproc)}"
mkdir -p "$web"
web="$(cd "$web" && pwd)"
# Emscripten parses its output with acorn from Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The system's library cache is used when it can be written; otherwise one in the build folder.
cache=/usr/share/emscripten/cache
if ! { [ -w "$cache" ] && [ -w "$cache/sysroot" ]; }; then
  export EM_CACHE="$web/em-cache"
  mkdir -p "$EM_CACHE"
fi
if [ ! -f "$web/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSKELMIR_DESKTOP_DATA="$desktop/data" ${SKELMIR_WEB_CMAKE_ARGS:-}
fi
cmake --build "$web" -j "$jobs"
size=$(du -sb "$web/site" | cut -f1)
echo "web: the site is in $web/site ($((size / 1024)) KiB)"
