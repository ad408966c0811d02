#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, when they are missing.
# --print-packages lists them instead (with the compiler runtime that matches the clang found).
set -euo pipefail
pkgs=(cmake ninja-build g++ clang clang-format pkg-config libsdl2-dev libsdl2-mixer-dev libstb-dev
      nlohmann-json3-dev liblitehtml-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
      fonts-dejavu-core fonts-dseg librsvg2-bin xvfb xdotool xauth imagemagick python3 xdg-utils)

# The fuzzer needs the sanitizer runtime of the clang that builds it: libclang-rt-N-dev, N its major
# version (nothing when there is no clang yet; a second pass picks it up).
clang_rt() {
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
  return 0
}

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

if [ "${1:-}" = "--print-packages" ]; then
  printf '%s\n' "${pkgs[@]}" $(clang_rt)
  exit 0
fi

install() {
  [ $# -eq 0 ] && return 0
  echo "Installing: $*"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "$@"
}

install $(missing_of "${pkgs[@]}")
# Now that clang is there, its own runtime.
install $(missing_of $(clang_rt))
