#!/usr/bin/env bash
# The menu and the settings screen in a real window under Xvfb: a first start, a mouse click on
# "Settings", then clicks on the "Sound FX" and "Panel Position" knobs, each of which must be in the
# settings file at once, then "< Back" to the menu. Screenshots of each step are kept for a person to
# look at. Fails when the window does not come up, a click changes nothing or the file is not written.
#
# Usage: xvfb_settings.sh SKELMIR_BINARY OUTPUT_DIR
# Needs Xvfb, xdotool, python3 and ImageMagick's import and compare; exits 77 (skipped) without them.
set -euo pipefail

app=${1:?usage: xvfb_settings.sh SKELMIR_BINARY OUTPUT_DIR}
out=${2:?usage: xvfb_settings.sh SKELMIR_BINARY OUTPUT_DIR}
source "$(dirname "$0")/lib_xvfb.sh"
need_tools Xvfb xdotool import compare python3
mkdir -p "$out"
rm -f "$out"/*.png

home=$(mktemp -d)
file="$home/skelmir/userSettings.json"
APP_STATE="$home/frames"
cleanup() {
    stop_app_and_xvfb
    rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "xvfb_settings: $*" >&2; exit 1; }

start_xvfb 120 1600x1100x24 "$out/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$APP_STATE" "$app" > "$out/app.log" 2>&1 &
APP_PID=$!
wait_for_window || { cat "$out/app.log" >&2; fail "$WINDOW_ERROR"; }
wait_scene scenes.MainMenuScene
read_content_scale
# What the X server shows (the caller waits for the picture to settle first).
shot() { import -window "$WINDOW" "$out/$1.png"; }
differs() {
    local d
    d=$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true)
    [ "${d%% *}" != "0" ] || fail "$2 looks the same as $1"
}
# The value of a member of the settings file, as JSON ("true", "false", or "absent").
setting() {
    python3 -c 'import json,sys
try: t = json.load(open(sys.argv[1]))
except Exception: print("unreadable"); sys.exit()
print(json.dumps(t[sys.argv[2]]) if sys.argv[2] in t else "absent")' "$file" "$1"
}
has_setting() { [ "$(setting "$1")" = "$2" ]; }
expect() { wait_for "$1 to be $2 in the settings file $3" has_setting "$1" "$2"; }

[ -f "$file" ] || fail "a first start did not write $file"
expect soundOn true "on a first start"
expect panelOnRight true "on a first start"
shot 00-menu

# "Settings" on the menu.
click 375 396
wait_scene scenes.settingsScene
shot 01-settings
differs 00-menu 01-settings

# The "Sound FX" knob: off, in the file within a moment (no waiting for anything else).
click 150 122
expect soundOn false "after a click on the Sound FX knob"
# The "Panel Position" knob: to L.
click 450 122
expect panelOnRight false "after a click on the Panel Position knob"
settle 0
shot 02-knobs-turned
differs 01-settings 02-knobs-turned

# "< Back" returns to the menu.
click 108 35
wait_scene scenes.MainMenuScene
shot 03-menu-again
differs 02-knobs-turned 03-menu-again

kill -0 "$APP_PID" 2> /dev/null || fail "the app ended during the clicks"
echo "xvfb_settings: settings written by real clicks; screenshots in $out"
