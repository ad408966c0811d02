#!/usr/bin/env bash
# Installs what the browser build and its test need, when it is missing: Debian's emscripten (with
# its node and the acorn module it parses with), optipng and pngquant for the packaged pictures, fonttools to cut
# the fonts down to the characters the app shows, openssl for the development server's certificate
# and Debian's chromium for the real-browser test.
set -euo pipefail
pkgs=(emscripten nodejs node-acorn chromium python3 librsvg2-bin optipng fonts-dejavu-core fonts-dseg fonttools openssl pngquant)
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
