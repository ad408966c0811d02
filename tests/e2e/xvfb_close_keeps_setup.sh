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

home=$(mktemp -d)
settings="$home/skelmir/userSettings.json"
trainer_settings "$settings"

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_close_keeps_setup: $*" >&2; exit 1; }

start_app_window 130 "$app" "$home" "$out"

# "VOR/NDB Trainer" on the menu.
click 375 232
wait_scene scenes.LateralNavScene
# The recentre tool puts the aircraft in the middle of the map window (255, 240).
click_and_settle 239 40
# Hold the aircraft and pull it about 150 units west in small steps.
drag 255 240 103 240 19
shot moved

# The system ends the app while the trainer is still open.
kill -TERM "$APP_PID"
pid=$APP_PID
APP_PID=""
gone() { ! kill -0 "$pid" 2> /dev/null; }
wait_for "the app to end on SIGTERM" gone
wait "$pid" 2> /dev/null || true

x=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["airplaneX"])' "$settings")
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 900 else 1)' "$x" ||
    fail "the aircraft's new place was lost on exit: airplaneX is $x (it was dragged west of 900)"
echo "xvfb_close_keeps_setup: airplaneX $x written on exit"
