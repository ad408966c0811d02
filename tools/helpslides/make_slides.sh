#!/usr/bin/env bash
# Regenerates the seven help slides from the app's own screens.
#
#   tools/helpslides/make_slides.sh [BUILD_DIR]      (or: make help-slides)
#   tools/helpslides/make_slides.sh BUILD_DIR CHECK_DIR
#
# The second form is the test run (ctest helpslides.regenerate): it builds nothing, draws every slide
# twice into CHECK_DIR and fails unless both runs give the same bytes, leaving the shipped pictures
# alone.
#
# 1. Every shots/NAME.drv runs in skelmir-driver (with shots/NAME.json as its settings file when there
#    is one); its screenshot lands in BUILD_DIR/helpslides/shots/NAME.png and its answers (the dumps
#    of the objects that the slides point at) in NAME.out. A line "#args ARGS" in a script passes ARGS
#    to the driver (e.g. "#args --seed 7", so that a test asks the same question on every run).
# 2. skelmir-helpslides draws the callouts and captions over those screenshots and writes
#    assets/content/helpImages/SkelmirHelp1.jpg ... SkelmirHelp7.jpg, which the build copies into the
#    asset tree.
# A script that answers "error:" stops the run, so a screen whose controls moved or were renamed is
# noticed here rather than in a wrong slide.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
check="${2:-}"

# Runs every shot script into $1 and draws the slides into $2.
draw() {
    local shots="$1" out="$2"
    rm -rf "$shots"
    mkdir -p "$shots" "$out"
    for drv in "$here"/shots/*.drv; do
        name="$(basename "$drv" .drv)"
        docs="$(mktemp -d)"
        if [[ -f "$here/shots/$name.json" ]]; then cp "$here/shots/$name.json" "$docs/userSettings.json"; fi
        sed "s|@OUT@|$shots|g" "$drv" > "$docs/script.drv"
        read -r -a extra <<< "$(sed -n 's/^#args //p' "$drv" | tr '\n' ' ')"
        "$build/skelmir-driver" --documents "$docs" "${extra[@]}" --script "$docs/script.drv" > "$shots/$name.out"
        rm -rf "$docs"
        if grep -q '^error:' "$shots/$name.out"; then
            echo "make_slides: $name: $(grep '^error:' "$shots/$name.out" | head -1)" >&2
            exit 1
        fi
        echo "shot $name"
    done
    "$build/skelmir-helpslides" "$shots" "$out"
}

if [[ -n "$check" ]]; then
    mkdir -p "$check"
    check="$(cd "$check" && pwd)"
    draw "$check/shots" "$check/first"
    draw "$check/shots" "$check/second"
    for f in "$check"/first/*.jpg; do
        cmp -s "$f" "$check/second/$(basename "$f")" || { echo "make_slides: $(basename "$f") differs between two runs" >&2; exit 1; }
    done
    echo "make_slides: every slide drawn twice, byte for byte the same"
    exit 0
fi

cmake --build "$build" --target skelmir-driver skelmir-helpslides skelmir_assets
draw "$build/helpslides/shots" "$root/assets/content/helpImages"
# Copy the new pictures into the build's asset tree too, so the app in this build shows them at once.
cmake --build "$build" --target skelmir_assets > /dev/null
