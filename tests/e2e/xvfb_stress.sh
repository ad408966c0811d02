#!/usr/bin/env bash
# Real-window stress under Xvfb: random mouse clicks, drags, wheel turns, keys and window resizes over
# every screen for STRESS_SECONDS (45 by default), with a fixed seed (STRESS_SEED). The app must never
# end by itself, and must end cleanly when asked; its output must hold no sanitizer report.
# First a drag of the heading card across many quick resizes, where a run once ended silently.
#
# Usage: xvfb_stress.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb and xdotool; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_stress.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_stress.sh SKELMIR_BINARY OUTPUT_DIR}
seconds=${STRESS_SECONDS:-45}
RANDOM=${STRESS_SEED:-1}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool
mkdir -p "$out"
rm -f "$out"/*.png "$out"/actions.log

home=$(mktemp -d)
APP_STATE="$home/frames"
# Links on the settings screen open the browser: here a stand-in that only notes the address.
mkdir -p "$home/bin"
printf '#!/bin/sh\necho "$@" >> "%s/opened.txt"\n' "$home" > "$home/bin/xdg-open"
chmod +x "$home/bin/xdg-open"
export PATH="$home/bin:$PATH"
cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() {
    echo "xvfb_stress: $*" >&2
    echo "--- last actions:" >&2
    tail -20 "$out/actions.log" >&2 || true
    echo "--- app output:" >&2
    tail -40 "$out/app.log" >&2 || true
    exit 1
}
alive() { kill -0 "$APP_PID" 2> /dev/null || fail "the app ended by itself after: $1"; }
act() { echo "$*" >> "$out/actions.log"; }
# to X Y [ACTION...]: moves the mouse to content point (X, Y), kept inside the window (the letterbox
# bars included), then does the xdotool actions that follow.
to() {
    local wx wy
    wx=$(px "$1"); wy=$(py "$2"); shift 2
    [ "$wx" -lt 0 ] && wx=0; [ "$wx" -ge "$WIDTH" ] && wx=$((WIDTH - 1))
    [ "$wy" -lt 0 ] && wy=0; [ "$wy" -ge "$HEIGHT" ] && wy=$((HEIGHT - 1))
    xdotool mousemove --window "$WINDOW" "$wx" "$wy" "$@"
}

start_xvfb 110 2000x1400x24 "$out/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
# In the sanitizer build, memory errors and undefined behaviour are reported as they happen; leaks at
# exit are left to the unit tests and the monkey, since the X and GL libraries' own (unloaded) modules
# leave reports no suppression can name.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$APP_STATE" "$app" > "$out/app.log" 2>&1 &
APP_PID=$!
wait_for_window || fail "$WINDOW_ERROR"
wait_scene scenes.MainMenuScene
read_content_scale

# The VOR/NDB trainer, then its heading card (the middle instrument, right of the map) held and
# turned while the window changes size again and again.
act "click VOR/NDB Trainer"
to 375 232 click 1
wait_scene scenes.LateralNavScene
read_content_scale
act "heading card drag across resizes"
to 690 240 mousedown 1
for i in $(seq 1 30); do
    w=$((700 + (RANDOM % 1200))); h=$((450 + (RANDOM % 900)))
    xdotool windowsize "$WINDOW" "$w" "$h" 2> /dev/null || true
    act "  resize $w x $h, move"
    xdotool mousemove --window "$WINDOW" $((RANDOM % w)) $((RANDOM % h))
    sleep 0.$((RANDOM % 3))
    alive "a resize during the card drag"
done
xdotool mouseup 1
alive "the end of the card drag"

# Random input everywhere for the given time.
end=$((SECONDS + seconds))
n=0
while [ $SECONDS -lt $end ]; do
    read_content_scale
    r=$((RANDOM % 100))
    x=$((RANDOM % 800 - 25)); y=$((RANDOM % 520 - 20))
    if [ $r -lt 40 ]; then
        act "click $x $y"
        to $x $y click 1
    elif [ $r -lt 60 ]; then
        act "drag from $x $y"
        to $x $y mousedown 1
        for _ in $(seq 1 $((RANDOM % 8 + 1))); do
            x=$((x + RANDOM % 81 - 40)); y=$((y + RANDOM % 81 - 40))
            to $x $y
        done
        xdotool mouseup 1
    elif [ $r -lt 70 ]; then
        b=$((4 + RANDOM % 2))
        act "wheel $b at $x $y"
        to $x $y click --repeat $((RANDOM % 5 + 1)) $b
    elif [ $r -lt 80 ]; then
        w=$((600 + (RANDOM % 1400))); h=$((380 + (RANDOM % 1000)))
        act "resize $w x $h"
        xdotool windowsize "$WINDOW" "$w" "$h" 2> /dev/null || true
    elif [ $r -lt 88 ]; then
        keys=(Escape Escape BackSpace Return space Left Up Right Down Tab a F1)
        k=${keys[$((RANDOM % ${#keys[@]}))]}
        act "key $k"
        xdotool windowfocus "$WINDOW" 2> /dev/null || true
        xdotool key "$k"
    else
        ms=$((RANDOM % 800))
        act "pause $ms ms"
        sleep "0.$(printf '%03d' $ms)"
    fi
    n=$((n + 1))
    alive "$(tail -1 "$out/actions.log")"
done
act "done after $n actions"

# Asked to end (as the window manager's close would), it ends cleanly.
kill -TERM "$APP_PID"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
if grep -E "AddressSanitizer|LeakSanitizer|runtime error:" "$out/app.log" > /dev/null; then
    fail "a sanitizer report in the app's output"
fi
[ "$status" -eq 0 ] || fail "the app ended with status $status when asked to end"
echo "xvfb_stress: $n random actions in $seconds s, the app stayed up and ended cleanly"
