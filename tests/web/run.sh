#!/usr/bin/env bash
# The real-browser test as ctest runs it: tests/web/run.sh DESKTOP_BUILD WEB_BUILD
# Brings the browser build up to date (nothing to do after `make web`), then drives it in headless
# Chromium. Skipped (77) only when there is no Chromium to drive.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
desktop="$1"
web="$2"
if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
  echo "skipped: no chromium on PATH (scripts/install-web-deps.sh installs Debian's)"
  exit 77
fi
if ! command -v node >/dev/null 2>&1 || ! command -v emcmake >/dev/null 2>&1; then
  echo "the browser build needs node and emscripten: run scripts/install-web-deps.sh (make web does)"
  exit 1
fi
bash "$root/scripts/build-web.sh" "$desktop" "$web" "${SKELMIR_WEB_JOBS:-3}" || exit 1
exec node "$root/tests/web/browser_test.mjs" "$web/site" "$desktop/web-test"
