#!/usr/bin/env bash
# The DME visualizer in a real window under Xvfb: opened from the menu with the mouse, the aircraft
# dragged high and far from the station, the panel slid away and the aircraft pulled further out, the
# panel brought back and the aircraft dragged low and near the station, then "Explain" with its
# popover (scrolled with the wheel, closed with its close mark) and "< Back" to the menu. Screenshots
# of each step are kept for a person to look at (taken with the app's own screenshot key, so they show
# what the window drew). Fails when the window does not come up or a step leaves the picture unchanged.
#
# Usage: xvfb_dme.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_dme.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_dme.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
mkdir -p "$home/skelmir"
cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_dme: $*" >&2; exit 1; }

start_app_window 150 "$app" "$home" "$out"

shot 00-menu
click 375 341.62  # "DME Visualizer"
wait_scene scenes.DMEScene
shot 01-start
differs 00-menu 01-start

# High and far: near the top of the sky and just right of the open panel (the station is at x 490).
drag 375 240 300 45 20
shot 02-high-far
differs 01-start 02-high-far

# The handle slides the panel away; the aircraft can then go further out.
click_and_settle 246 240
shot 03-panel-away
differs 02-high-far 03-panel-away
drag 300 45 70 45 20
shot 04-higher-farther
differs 03-panel-away 04-higher-farther

# The panel back over the aircraft pushes it out to the panel's edge.
click_and_settle 14 240
shot 05-panel-back
differs 04-higher-farther 05-panel-back

# Low and near: just above the ground, a little left of the station.
drag 300 45 480 425 20
shot 06-low-near
differs 05-panel-back 06-low-near

# "Explain", the page scrolled with the wheel, then the close mark.
click_and_settle 50 86
shot 07-popover
differs 06-low-near 07-popover
xdotool mousemove --window "$WINDOW" "$(px 375)" "$(py 300)"
for _ in $(seq 8); do
    before=$(frames)
    xdotool click 5
    settle "$before"
done
shot 08-popover-scrolled
differs 07-popover 08-popover-scrolled
click_and_settle 95 68
shot 09-popover-closed
differs 08-popover-scrolled 09-popover-closed

click 50 32  # "< Back"
wait_scene scenes.MainMenuScene
shot 10-menu
differs 09-popover-closed 10-menu

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended on the way"
echo "xvfb_dme: screenshots in $out"
