#!/usr/bin/env bash
# Frames the real window presents, counted by the app itself (SKELMIR_FRAME_COUNTER): none while the
# main menu sits still for five seconds after start, none while the VOR/NDB trainer sits still (its
# per-frame work changes nothing on screen), a frame for every move of the mouse while the aircraft
# is dragged around the map, and new frames for a resized window, then none again. Keeps a screenshot
# of the menu, of the trainer after the drag and of the resized trainer.
#
# Only what does not depend on the machine's speed is checked: how many frames a second the window
# keeps up and how much memory it holds are measured by bench/window_frames.sh.
#
# Usage: xvfb_frames.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb, xdotool and ImageMagick's import; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_frames.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_frames.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool import
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
trainer_settings "$home/skelmir/userSettings.json"
APP_STATE="$home/frames"

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_frames: $*" >&2; exit 1; }

# still WHAT SECONDS: the window presents no frame in SECONDS of sitting still.
still() {
    local before idle
    before=$(frames)
    sleep "$2"
    idle=$(($(frames) - before))
    echo "xvfb_frames: $1 sitting still: $idle frames in $2 s"
    [ "$idle" -eq 0 ] || fail "$1 presented $idle frames in $2 s of sitting still"
}

start_xvfb 140 1600x1100x24 "$out/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$APP_STATE" "$app" > "$out/app.log" 2>&1 &
APP_PID=$!
wait_for_window || { cat "$out/app.log" >&2; fail "$WINDOW_ERROR"; }
read_content_scale
wait_scene scenes.MainMenuScene
[ "$(frames)" -ge 1 ] || fail "no frame presented after start"
import -window "$WINDOW" "$out/00-menu.png"
still "the main menu" 5

# "VOR/NDB Trainer" on the menu; the slide presents frames, then the trainer sits still.
before=$(frames)
click 375 232
wait_scene scenes.LateralNavScene
slide=$(($(frames) - before))
echo "xvfb_frames: the slide to the trainer: $slide frames"
[ "$slide" -gt 3 ] || fail "opening the trainer presented $slide frames, no slide"
still "the trainer" 3

# Drag the aircraft to and fro, two units a move: every move of the mouse is drawn (the loop may
# gather moves that come faster than the display refreshes, so each is waited for before the next).
moves=120
xdotool mousemove --window "$WINDOW" "$(px 225)" "$(py 240)" mousedown 1
start=$(frames)
for i in $(seq 1 "$moves"); do
    x=$((225 + 2 * (i % 60 < 30 ? i % 60 : 60 - i % 60)))
    before=$(frames)
    xdotool mousemove --window "$WINDOW" "$(px "$x")" "$(py 240)"
    next_frame "$before"
done
dragged=$(($(frames) - start))
xdotool mouseup 1
echo "xvfb_frames: dragging: $dragged frames for $moves moves"
[ "$dragged" -ge "$moves" ] || fail "dragging presented $dragged frames for $moves moves"
wait_for "the trainer to settle after the drag" eval 'read_state; [ "$SETTLED" = 1 ]'
import -window "$WINDOW" "$out/01-trainer-after-drag.png"
still "the trainer after the drag" 2

# A smaller window: drawn again at its new size (and once more when the screen is laid out for it).
before=$(frames)
xdotool windowsize "$WINDOW" 1000 800
settle "$before"
resized=$(($(frames) - before))
echo "xvfb_frames: resized window: $resized frames"
import -window "$WINDOW" "$out/02-trainer-resized.png"
still "the resized trainer" 2

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the run"
echo "xvfb_frames: screenshots in $out"
