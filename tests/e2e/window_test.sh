#!/bin/bash
# The desktop app in a real window under Xvfb: the window opens at its default size, a click lands
# as a touch on the object under it (the main menu's logo opens the maker's site in the browser), and
# the key "s" writes a screenshot named WIDTHxHEIGHT_STAMP.png into the documents folder.
# Usage: window_test.sh PATH_TO_SKELMIR
set -u
APP=${1:?usage: window_test.sh SKELMIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool

WORK=$(mktemp -d /tmp/skelmir-e2e-XXXXXX)
APP_STATE="$WORK/frames"
cleanup() {
    stop_app_and_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- app output:"; cat "$WORK/app.log" 2>/dev/null; exit 1; }

start_xvfb 90 1920x1200x24 "$WORK/xvfb.log" || fail "Xvfb did not start on $DISPLAY"

# A home of its own, and a browser stand-in that records each call: the number of arguments, then
# each argument on a line of its own.
mkdir -p "$WORK/home" "$WORK/data" "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "$#" "$@" >> "$OPENED"
SH
chmod +x "$WORK/bin/xdg-open"
HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" PATH="$WORK/bin:$PATH" OPENED="$WORK/opened.txt" \
    SKELMIR_FRAME_COUNTER="$APP_STATE" "$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!

wait_for_window || fail "$WINDOW_ERROR"
GEOM=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')
[ "$GEOM" = "1500x960" ] || fail "window is $GEOM, expected 1500x960"
echo "window $WINDOW opened at $GEOM"
wait_scene scenes.MainMenuScene

# 1500x960 is 2 pixels per unit. A click on empty background does nothing, and a click on the logo
# (top centre) after it is a tap on the logo: the browser gets the maker's address, once. (The app
# takes the clicks in order, so anything the first one opened would be recorded before.)
xdotool mousemove --window "$WINDOW" 40 900 click 1
xdotool mousemove --window "$WINDOW" 750 95 click 1
wait_for "the click on the logo to open the browser" test -s "$WORK/opened.txt"
[ "$(wc -l < "$WORK/opened.txt")" -eq 2 ] || fail "the clicks opened: $(tr '\n' ' ' < "$WORK/opened.txt")"
[ "$(head -1 "$WORK/opened.txt")" = "1" ] || fail "the address did not arrive as one argument"
echo "the logo opened $(sed -n 2p "$WORK/opened.txt")"

# "s": a screenshot 100 ms after the key is let go.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
YEAR=$(date +%Y)
xdotool key s
SHOT=""
screenshot_written() {
    SHOT=$(ls "$WORK/data/skelmir" 2>/dev/null | grep -E "^1500x960_${YEAR}[0-9]+\.png$" | head -1)
    [ -n "$SHOT" ] && png_complete "$WORK/data/skelmir/$SHOT"
}
wait_for "a screenshot file in the documents folder" screenshot_written
# A PNG of the window's pixel size (IHDR width and height, big-endian).
SIG=$(head -c 8 "$WORK/data/skelmir/$SHOT" | od -An -tx1 | tr -d ' \n')
[ "$SIG" = "89504e470d0a1a0a" ] || fail "$SHOT is not a PNG"
DIMS=$(od -An -tu1 -j16 -N8 "$WORK/data/skelmir/$SHOT" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
[ "$DIMS" = "1500x960" ] || fail "$SHOT is $DIMS pixels"
echo "screenshot $SHOT ($DIMS)"

kill -0 $APP_PID 2>/dev/null || fail "the app ended on its own"
echo "PASS"
