#!/usr/bin/env bash
# Regenerates the seven help slides from the app's own screens.
#
#   tools/helpslides/make_slides.sh [BUILD_DIR]      (or: make help-slides)
#   tools/helpslides/make_slides.sh BUILD_DIR CHECK_DIR
#
# The second form is the test run (ctest helpslides.regenerate): it builds nothing, draws every slide
# at every density twice into CHECK_DIR and fails unless both runs give the same bytes, leaving the
# shipped pictures alone.
#
# Each slide comes in every density of DENSITIES (pixels per unit of the 750-unit-wide layout); the
# help view picks the one its screen draws. For each density K:
# 1. Every shots/NAME.drv runs in skelmir-driver in a window of 750K x 480K pixels (the same layout in
#    units at K pixels each; with shots/NAME.json as its settings file when there is one); its
#    screenshot lands in BUILD_DIR/helpslides/shots/Kx/NAME.png and its answers (the dumps of the
#    objects that the slides point at) in NAME.out. A line "#args ARGS" in a script passes ARGS to the
#    driver (e.g. "#args --seed 7", so that a test asks the same question on every run).
# 2. skelmir-helpslides draws the callouts and captions over those screenshots at K pixels per unit
#    and writes assets/content/helpImages/SkelmirHelp1.jpg ... SkelmirHelp7.jpg (K = 1) or
#    SkelmirHelp1@Kx.jpg ..., which the build copies into the asset tree.
# A script that answers "error:" stops the run, so a screen whose controls moved or were renamed is
# noticed here rather than in a wrong slide.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
check="${2:-}"
DENSITIES="${DENSITIES:-1 2 3}"

# Runs every shot script at density $3 into $1 and draws the slides of that density into $2.
draw() {
    local shots="$1" out="$2" k="$3"
    rm -rf "$shots"
    mkdir -p "$shots" "$out"
    for drv in "$here"/shots/*.drv; do
        name="$(basename "$drv" .drv)"
        docs="$(mktemp -d)"
        if [[ -f "$here/shots/$name.json" ]]; then cp "$here/shots/$name.json" "$docs/userSettings.json"; fi
        sed "s|@OUT@|$shots|g" "$drv" > "$docs/script.drv"
        read -r -a extra <<< "$(sed -n 's/^#args //p' "$drv" | tr '\n' ' ')"
        "$build/skelmir-driver" --documents "$docs" --window "$((750 * k))x$((480 * k))" "${extra[@]}" \
            --script "$docs/script.drv" > "$shots/$name.out"
        rm -rf "$docs"
        if grep -q '^error:' "$shots/$name.out"; then
            echo "make_slides: $name at ${k}x: $(grep '^error:' "$shots/$name.out" | head -1)" >&2
            exit 1
        fi
        echo "shot $name at ${k}x"
    done
    "$build/skelmir-helpslides" "$shots" "$out" "$k"
}

if [[ -n "$check" ]]; then
    mkdir -p "$check"
    check="$(cd "$check" && pwd)"
    rm -rf "$check/first" "$check/second"
    for k in $DENSITIES; do
        draw "$check/shots/${k}x" "$check/first" "$k"
        draw "$check/shots/${k}x" "$check/second" "$k"
    done
    n=0
    for f in "$check"/first/*.jpg; do
        cmp -s "$f" "$check/second/$(basename "$f")" || { echo "make_slides: $(basename "$f") differs between two runs" >&2; exit 1; }
        n=$((n + 1))
    done
    [[ "$n" -eq $((7 * $(wc -w <<< "$DENSITIES"))) ]] || { echo "make_slides: $n slides drawn, not 7 at each density" >&2; exit 1; }
    echo "make_slides: every slide drawn twice at each density ($DENSITIES), byte for byte the same"
    exit 0
fi

cmake --build "$build" --target skelmir-driver skelmir-helpslides skelmir_assets
for k in $DENSITIES; do
    draw "$build/helpslides/shots/${k}x" "$root/assets/content/helpImages" "$k"
done
# Copy the new pictures into the build's asset tree too, so the app in this build shows them at once.
cmake --build "$build" --target skelmir_assets > /dev/null
