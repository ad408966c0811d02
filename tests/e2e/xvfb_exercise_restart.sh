#!/usr/bin/env bash
# An attempt survives the app being closed in the middle of it, and the progress shows it after a
# restart: in a real window under Xvfb, opens the VOR radial exercise from the menu (its brief, then
# "Fly!"), lets it fly a while, then ends the app the way the system does (SIGTERM, which SDL turns
# into a quit) without leaving the screen. progress.json must hold the attempt as stopped. The app is
# started again on the same folder and its "Progress" opened (a screenshot is kept for a person to
# look at); then the driver, started on that folder, must find the attempt on the same screen.
#
# Usage: xvfb_exercise_restart.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_exercise_restart.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_exercise_restart.sh SKELMIR_BINARY OUTPUT_DIR}
driver="$(dirname "$app")/skelmir-driver"
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
docs="$home/skelmir"
# The panel on the right, as the coordinates below have it.
trainer_settings "$docs/userSettings.json"

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_exercise_restart: $*" >&2; exit 1; }

start_app_window 140 "$app" "$home" "$out"

# "Exercises" on the menu, the VOR radial row (never tried: its brief), "Fly it", then "Fly!".
click_and_settle 375 176
wait_scene scenes.ExerciseListScene
click_and_settle 300 150
wait_scene scenes.ExerciseBriefScene
click_and_settle 646 444
wait_scene scenes.ExerciseNavScene
before=$(frames)
click 201 276.7
# A second of flight at the least (the window draws every frame while flying).
wait_for "a second of flight" frames_over $((before + 60))

# The system ends the app while the attempt is under way.
kill -TERM "$APP_PID"
pid=$APP_PID
APP_PID=""
gone() { ! kill -0 "$pid" 2> /dev/null; }
wait_for "the app to end on SIGTERM" gone
wait "$pid" 2> /dev/null || true

python3 - "$docs/progress.json" << 'PY' || fail "the attempt under way was not kept on exit"
import json, sys
# Each attempt is a row: exercise and level as places in "names", seed, date, duration, score,
# passed, complete, ...
f = json.load(open(sys.argv[1]))
names, attempts = f["names"], f["attempts"]
assert len(attempts) == 1, attempts
a = attempts[0]
assert names[a[0]] == "vorRadial" and a[7] is False and a[4] > 0.5, a
print("xvfb_exercise_restart: kept on exit as stopped after %.1f s" % a[4])
PY

# Started again: the list counts the attempt and "Progress" shows it.
kill "$XVFB_PID" 2> /dev/null && wait "$XVFB_PID" 2> /dev/null || true
XVFB_PID=""
start_app_window 140 "$app" "$home" "$out"
click_and_settle 375 176
wait_scene scenes.ExerciseListScene
click_and_settle 676 28
wait_scene scenes.ProgressScene
shot progress
stop_app_and_xvfb
APP_PID=""
XVFB_PID=""

answer=$(printf 'wait 700\ntap 375 176\nwait 900\ntap 676 28\nwait 900\nscene\ndump progress_vorRadial\nquit\n' |
    "$driver" --documents "$docs")
grep -q '"scenes.ProgressScene"' <<< "$answer" || fail "the driver did not reach the progress: $answer"
grep -q '"text":"Best 0  ·  Last 0 stopped, ' <<< "$answer" ||
    fail "the progress does not show the stopped attempt after a restart"
grep -q '"name":"progressPlot_vorRadial"' <<< "$answer" || fail "the progress has no plot of the attempt"
echo "xvfb_exercise_restart: the progress shows the attempt after a restart"
