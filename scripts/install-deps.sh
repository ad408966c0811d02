#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, when they are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libsdl2-dev libsdl2-mixer-dev libstb-dev
      nlohmann-json3-dev liblitehtml-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
      fonts-dejavu-core fonts-dseg librsvg2-bin xvfb xdotool xauth imagemagick python3 xdg-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
