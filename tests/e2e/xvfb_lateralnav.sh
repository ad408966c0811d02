#!/usr/bin/env bash
# The VOR/NDB trainer in a real window under Xvfb: opens it from the main menu with the mouse, drags
# the aircraft one mile west and back, then opens the top menu bar, clicks "Fly!" and sets a
# standard-rate turn, and lets it fly with its contrail. Keeps screenshots before, during and after
# for a person to look at (taken with the app's own screenshot key, so they show what the window
# drew). Fails when the window does not come up or a step leaves the picture unchanged.
#
# Usage: xvfb_lateralnav.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_lateralnav.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_lateralnav.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
trainer_settings "$home/skelmir/userSettings.json"

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_lateralnav: $*" >&2; exit 1; }

start_app_window 90 "$app" "$home" "$out"

shot 00-menu
# "VOR/NDB Trainer" on the menu.
click 375 232
wait_scene scenes.LateralNavScene
shot 01-trainer
differs 00-menu 01-trainer
# The recentre tool puts the aircraft in the middle of the map window (255, 240).
click_and_settle 239 40

# Hold the aircraft and pull it one mile (152 units) west in small steps.
xdotool mousemove --window "$WINDOW" "$(px 255)" "$(py 240)" mousedown 1
for i in $(seq 1 19); do
    before=$(frames)
    xdotool mousemove --window "$WINDOW" "$(px $((255 - 8 * i)))" "$(py 240)"
    next_frame "$before"
done
shot 02-dragging-west
differs 01-trainer 02-dragging-west
xdotool mouseup 1
shot 03-dropped-west

# And back, then south-east of both stations.
xdotool mousemove --window "$WINDOW" "$(px 103)" "$(py 240)" mousedown 1
for i in $(seq 1 25); do
    before=$(frames)
    xdotool mousemove --window "$WINDOW" "$(px $((103 + 12 * i)))" "$(py $((240 + 4 * i)))"
    next_frame "$before"
done
shot 04-dragging-southeast
differs 03-dropped-west 04-dragging-southeast
xdotool mouseup 1
shot 05-dropped-southeast

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the drags"

# The drop-down button (30 in from the map window's left edge, 40 down) opens the bar.
click_and_settle 30 40
shot 06-bar-open
differs 05-dropped-southeast 06-bar-open
# "Fly!" (the bar's fourth place), then the right turn arrow twice: a rate-one turn. The aircraft
# flies by the clock: the shots while flying are taken after seconds of flight.
click_and_settle 218.4 30
shot 07-flying
differs 06-bar-open 07-flying
click_and_settle 468 370
click_and_settle 468 370
t0=$(date +%s.%N)
flown() { awk -v t0="$t0" -v now="$(date +%s.%N)" -v t="$1" 'BEGIN { exit !(now - t0 >= t) }'; }
wait_for "6 s of flight" flown 6
shot 08-turning-with-contrail
differs 07-flying 08-turning-with-contrail
# A click on the open map closes the bar; the turn goes on.
click_and_settle 200 300
t0=$(date +%s.%N)
wait_for "5 s of flight" flown 5
shot 09-bar-closed-turning
differs 08-turning-with-contrail 09-bar-closed-turning
kill -0 "$APP_PID" 2> /dev/null || fail "the app ended while flying"
echo "xvfb_lateralnav: screenshots in $out"
