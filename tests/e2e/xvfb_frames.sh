#!/usr/bin/env bash
# Frames the real window presents, counted by the app itself (SKELMIR_FRAME_COUNTER): none while the
# main menu sits idle for five seconds after start, none while the VOR/NDB trainer sits idle (its
# per-frame work changes nothing on screen), one per display refresh (60 a second here) while the
# aircraft is dragged around the map, and new frames for a resized window, then none again. Keeps a
# screenshot of the menu, of the trainer after the drag and of the resized trainer.
#
# With SKELMIR_RSS_BUDGET_MB set, the app's resident memory on the menu and in the trainer (after the
# drag) must stay under that many megabytes.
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

# The aircraft in the middle of the map window (content 255, 240), as in xvfb_lateralnav.sh.
home=$(mktemp -d)
mkdir -p "$home/skelmir"
cat > "$home/skelmir/userSettings.json" << 'JSON'
{"soundOn":false,"panelIsCompactView":false,"panelOnRight":true,"applyWind":false,"showContrail":true,
 "HDG":0,"windDirection":0,"windSpeed":0,"VOR1SectorsVisibile":true,"VOR2SectorsVisibile":false,
 "nav1OBS":0,"nav2OBS":90,"airplaneX":968,"airplaneY":768,"nav1X":968,"nav1Y":616.0971125,
 "nav2X":1119.9028875,"nav2Y":768,"nav1DispType":"HSI","nav2DispType":"RMI"}
JSON
counter="$home/frames"

cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_frames: $*" >&2; exit 1; }

# Frames presented so far (the file holds "presented N firstPresentedAt T").
presented() {
    local n=""
    for _ in $(seq 50); do
        n=$(awk '{print $2}' "$counter" 2> /dev/null || true)
        [ -n "$n" ] && { echo "$n"; return; }
        sleep 0.1
    done
    fail "the app keeps no frame count in $counter"
}
now() { date +%s.%N; }
# resident SCREEN: prints the app's resident memory and holds it against the budget.
resident() {
    local kb
    kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status")
    echo "xvfb_frames: resident on the $1: $((kb / 1024)) MB"
    if [ -n "${SKELMIR_RSS_BUDGET_MB:-}" ] && [ "$kb" -ge $((SKELMIR_RSS_BUDGET_MB * 1024)) ]; then
        fail "the $1 takes $((kb / 1024)) MB resident, over the budget of $SKELMIR_RSS_BUDGET_MB MB"
    fi
}

start_xvfb 140 1600x1100x24 "$out/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$counter" "$app" > "$out/app.log" 2>&1 &
APP_PID=$!
wait_for_window || { cat "$out/app.log" >&2; fail "$WINDOW_ERROR"; }
read_content_scale
[ "$(presented)" -ge 1 ] || fail "no frame presented after start"
sleep 0.5  # the window's first exposures
import -window "$WINDOW" "$out/00-menu.png"

# The idle menu.
before=$(presented)
sleep 5
idle=$(( $(presented) - before ))
echo "xvfb_frames: idle main menu: $idle frames in 5 s"
[ "$idle" -eq 0 ] || fail "the idle main menu presented $idle frames in 5 s"
resident "main menu"

# "VOR/NDB Trainer" on the menu; the slide presents frames, then the trainer sits still.
before=$(presented)
xdotool mousemove --window "$WINDOW" "$(px 375)" "$(py 232)" click 1
sleep 2
slide=$(( $(presented) - before ))
echo "xvfb_frames: the slide to the trainer: $slide frames"
[ "$slide" -gt 3 ] || fail "opening the trainer presented $slide frames, no slide"
before=$(presented)
sleep 3
idle=$(( $(presented) - before ))
echo "xvfb_frames: idle trainer: $idle frames in 3 s"
[ "$idle" -eq 0 ] || fail "the idle trainer presented $idle frames in 3 s"

# Drag the aircraft to and fro for about three seconds, a pointer move every 8 ms (more often than
# the display refreshes): every refresh has something new to show.
moves=()
for i in $(seq 0 374); do
    x=$((255 + (i % 120 < 60 ? i % 120 : 120 - i % 120) - 30))
    moves+=(mousemove --window "$WINDOW" "$(px "$x")" "$(py 240)" sleep 0.008)
done
xdotool mousemove --window "$WINDOW" "$(px 225)" "$(py 240)" mousedown 1
sleep 0.2
before=$(presented)
t0=$(now)
xdotool "${moves[@]}"
n=$(( $(presented) - before ))
t1=$(now)
xdotool mouseup 1
rate=$(awk -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", n / (b - a) }')
echo "xvfb_frames: dragging: $n frames in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }') s, $rate a second"
sleep 0.5
import -window "$WINDOW" "$out/01-trainer-after-drag.png"
resident "trainer"
# One per refresh: not more (frames are paced), and not much fewer (a loaded machine may miss a few).
awk -v r="$rate" 'BEGIN { exit !(r >= 40 && r <= 63) }' || fail "dragging presented $rate frames a second, not one per refresh (60)"

# A smaller window: drawn again at its new size (and once more when the screen is laid out for it).
before=$(presented)
xdotool windowsize "$WINDOW" 1000 800
sleep 1.5
resized=$(( $(presented) - before ))
echo "xvfb_frames: resized window: $resized frames"
[ "$resized" -ge 1 ] || fail "the resized window presented no frame"
import -window "$WINDOW" "$out/02-trainer-resized.png"
before=$(presented)
sleep 2
[ $(( $(presented) - before )) -eq 0 ] || fail "the resized trainer went on presenting frames while still"

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the run"
echo "xvfb_frames: screenshots in $out"
