#!/usr/bin/env bash
# Closing the app while the VOR/NDB trainer is open keeps what the user set up: in a real window under
# Xvfb, opens the trainer from the menu, drags the aircraft west, then ends the app the way the system
# does (SIGTERM, which SDL turns into a quit) without leaving the screen. The settings file must hold
# the new position. Keeps a screenshot of the moved aircraft for a person to look at.
#
# Usage: xvfb_close_keeps_setup.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_close_keeps_setup.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_close_keeps_setup.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png

# The aircraft at the map's centre (content 255, 240 in the map window).
home=$(mktemp -d)
mkdir -p "$home/skelmir"
settings="$home/skelmir/userSettings.json"
cat > "$settings" << 'EOF2'
{"soundOn":false,"panelIsCompactView":false,"panelOnRight":true,"applyWind":false,"showContrail":true,
 "HDG":0,"windDirection":0,"windSpeed":0,"VOR1SectorsVisibile":true,"VOR2SectorsVisibile":false,
 "nav1OBS":0,"nav2OBS":90,"airplaneX":968,"airplaneY":768,"nav1X":968,"nav1Y":616.0971125,
 "nav2X":1119.9028875,"nav2Y":768,"nav1DispType":"HSI","nav2DispType":"RMI"}
EOF2

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_close_keeps_setup: $*" >&2; exit 1; }

start_app_window 130 "$app" "$home" "$out"

# "VOR/NDB Trainer" on the menu.
xdotool mousemove --window "$WINDOW" "$(px 375)" "$(py 232)" click 1
sleep 1.5
# Hold the aircraft and pull it about 150 units west in small steps.
xdotool mousemove --window "$WINDOW" "$(px 255)" "$(py 240)" mousedown 1
for i in $(seq 1 19); do
    xdotool mousemove --window "$WINDOW" "$(px $((255 - 8 * i)))" "$(py 240)"
    sleep 0.03
done
xdotool mouseup 1
sleep 0.4
xdotool windowfocus --sync "$WINDOW" 2> /dev/null || true
xdotool key s
sleep 0.6
f=$(ls "$home/skelmir/"*x*_*.png 2> /dev/null | head -1 || true)
[ -n "$f" ] && mv "$f" "$out/moved.png"

# The system ends the app while the trainer is still open.
kill -TERM "$APP_PID"
for _ in $(seq 50); do kill -0 "$APP_PID" 2> /dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2> /dev/null && fail "the app did not end on SIGTERM"
wait "$APP_PID" 2> /dev/null || true
APP_PID=""

x=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["airplaneX"])' "$settings")
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 900 else 1)' "$x" ||
    fail "the aircraft's new place was lost on exit: airplaneX is $x (it was dragged west of 900)"
echo "xvfb_close_keeps_setup: airplaneX $x written on exit"
