#!/usr/bin/env bash
# The find-the-correct-aircraft test in a real window under Xvfb: opens the VOR/NDB trainer with the
# mouse, double-clicks the drop-down button (the bar's "< Back" comes down over it: the second click
# must not leave the trainer), starts the test with "Test" and ends it again. Keeps screenshots of each
# step for a person to look at. Fails when the window does not come up, the double click left the
# trainer or a step leaves the picture unchanged.
#
# Usage: xvfb_quiz.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_quiz.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_quiz.sh SKELMIR_BINARY OUTPUT_DIR}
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
fail() { echo "xvfb_quiz: $*" >&2; exit 1; }

start_app_window 130 "$app" "$home" "$out"

shot 00-menu
click 375 232
wait_scene scenes.LateralNavScene
shot 01-trainer
differs 00-menu 01-trainer

# Two clicks 60 ms apart on the drop-down button (30, 40): the bar opens and stays, the screen too.
before=$(frames)
xdotool mousemove --window "$WINDOW" "$(px 30)" "$(py 40)" click --repeat 2 --delay 60 1
settle "$before"
read_state
[ "$SCENE" = scenes.LateralNavScene ] || fail "the double click left the trainer for $SCENE"
shot 02-after-double-click
differs 01-trainer 02-after-double-click
differs 00-menu 02-after-double-click
kill -0 "$APP_PID" 2> /dev/null || fail "the app ended after the double click"

# "Test" (303, 30): a question; "Test" again ends it.
click_and_settle 303 30
shot 03-question
differs 02-after-double-click 03-question
click_and_settle 303 30
shot 04-ended
differs 03-question 04-ended
kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the test"
echo "xvfb_quiz: screenshots in $out"
