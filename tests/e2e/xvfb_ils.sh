#!/usr/bin/env bash
# The ILS trainer in a real window under Xvfb, flown with the mouse as a user would: opens it from the
# main menu, drags the aircraft's side view down onto the glide path, sets a 633 ft/min descent by
# dragging the vertical speed indicator's needle, opens the top menu bar with the drop-down button and
# taps "Fly!", closes the bar with a tap on the plan view, and keeps screenshots at the start, at
# mid-approach and at the threshold for a person to look at (taken with the app's own screenshot key,
# so they show what the window drew); then stops with "Stop!" and leaves with "< Back".
# Fails when the window does not come up, a step leaves the picture unchanged or the app ends early.
#
# Usage: xvfb_ils.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_ils.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_ils.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
mkdir -p "$home/skelmir"
cat > "$home/skelmir/userSettings.json" << 'EOF'
{"soundOn":false,"panelIsCompactView":false,"panelOnRight":true,"applyWind":false,"showContrail":true,
 "windDirection":0,"windSpeed":0}
EOF

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_ils: $*" >&2; exit 1; }

start_app_window 110 "$app" "$home" "$out"
# The aircraft flies by the clock, so the shots on the way are taken at moments of the flight: seconds
# since "Fly!" (the pictures are for a person to look at; each only has to differ from the last).
since() { awk -v t0="$t0" -v now="$(date +%s.%N)" 'BEGIN { print now - t0 }'; }
flown() { awk -v s="$(since)" -v t="$1" 'BEGIN { exit !(s >= t) }'; }

shot 00-menu
# "ILS Trainer" on the menu.
click 375 286
wait_scene scenes.ILSScene
shot 01-start
differs 00-menu 01-start

# The recentre tool puts the aircraft in the middle of the window (255); the world then panned 117.5
# units east by hand, so that the runway ahead is in the window; the aircraft then stands at content
# x 137.5. Its side view 62.55 units down, onto the 3 degree path 228 units
# before the glide-slope antenna; the needle of the vertical speed indicator (centre 630 400) to 38
# degrees below 9 o'clock.
click_and_settle 258.4 40
drag 400 60 282.5 60
shot 02-panned
differs 01-start 02-panned
drag 137.5 360 137.5 422.55
drag 600 400 582.72 436.94
shot 03-on-the-glide-path
differs 02-panned 03-on-the-glide-path

# The top menu bar, "Fly!", and a tap on the plan view to put the bar away.
click_and_settle 49.8 40
before=$(frames)
click 218.4 30
t0=$(date +%s.%N)
settle "$before"
click 300 200
# 100 units to the threshold at 20.25 units a second.
wait_for "2.3 s of flight" flown 2.3
shot 04-mid-approach
differs 03-on-the-glide-path 04-mid-approach
wait_for "4.75 s of flight" flown 4.75
shot 05-threshold
differs 04-mid-approach 05-threshold

# "Stop!", the bar left open; then "< Back" to the menu.
click_and_settle 49.8 40
click_and_settle 218.4 30
shot 06-stopped-with-bar
click 44.6 30
wait_scene scenes.MainMenuScene
shot 07-back-at-menu
differs 06-stopped-with-bar 07-back-at-menu

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the approach"
grep -q '"showContrail": true' "$home/skelmir/userSettings.json" || fail "leaving did not save the settings"
echo "xvfb_ils: screenshots in $out"
