#!/usr/bin/env bash
# Regenerates the seven help slides from the app's own screens.
#
#   tools/helpslides/make_slides.sh [BUILD_DIR]      (or: make help-slides)
#
# 1. Every shots/NAME.drv runs in skelmir-driver (with shots/NAME.json as its settings file when there
#    is one); its screenshot lands in BUILD_DIR/helpslides/shots/NAME.png and its answers (the dumps
#    of the objects that the slides point at) in NAME.out.
# 2. skelmir-helpslides draws the callouts and captions over those screenshots and writes
#    assets/content/helpImages/SkelmirHelp1.jpg ... SkelmirHelp7.jpg, which the build copies into the
#    asset tree.
# A script that answers "error:" stops the run, so a screen whose controls moved or were renamed is
# noticed here rather than in a wrong slide.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shots="$build/helpslides/shots"
out="$root/assets/content/helpImages"

cmake --build "$build" --target skelmir-driver skelmir-helpslides skelmir_assets
rm -rf "$shots"
mkdir -p "$shots" "$out"
for drv in "$here"/shots/*.drv; do
    name="$(basename "$drv" .drv)"
    docs="$(mktemp -d)"
    if [[ -f "$here/shots/$name.json" ]]; then cp "$here/shots/$name.json" "$docs/userSettings.json"; fi
    sed "s|@OUT@|$shots|g" "$drv" > "$docs/script.drv"
    "$build/skelmir-driver" --documents "$docs" --script "$docs/script.drv" > "$shots/$name.out"
    rm -rf "$docs"
    if grep -q '^error:' "$shots/$name.out"; then
        echo "make_slides: $name: $(grep '^error:' "$shots/$name.out" | head -1)" >&2
        exit 1
    fi
    echo "shot $name"
done
"$build/skelmir-helpslides" "$shots" "$out"
