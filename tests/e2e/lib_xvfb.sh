# What the real-window scripts here share, sourced by them (it is not a test of its own): the check
# for the tools, an Xvfb of their own on a free display, the app's window, the mapping from the app's
# content units to window pixels, and waits for what the app itself says of its window (a screen
# entered, a frame drawn, the picture settled) in place of sleeps, so that a slow or busy machine
# only takes longer. Works with and without `set -e`.

XVFB_PID=""
APP_PID=""  # the sourcing script sets it when it starts the app
WINDOW=""
# The app's own account of its window (SKELMIR_FRAME_COUNTER): frames presented, the current screen
# and whether the picture has settled (no change of screen, transition or timer pending).
# start_app_window sets it; a script that starts the app itself sets it to a file of its own and
# passes SKELMIR_FRAME_COUNTER="$APP_STATE".
APP_STATE=""
# How long any one wait for the app may take before the script fails: generous, since a small or
# busy machine (a sanitizer build drawing with llvmpipe on two cores) may take seconds for a frame.
E2E_TIMEOUT=${E2E_TIMEOUT:-60}

# need_tools TOOL...: exits 77 (which CTest reports as skipped) when one of them is not installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# start_xvfb FIRST_DISPLAY SCREEN LOG: Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH) on the
# first display from FIRST_DISPLAY up with neither a lock file nor a socket, its output in LOG. Sets
# XVFB_PID and exports DISPLAY; returns 1 when the server does not answer within 5 seconds.
# Scripts run side by side may pick the same number at the same moment: the display is ours only once
# its lock file names our server, and the one that lost tries the next number.
start_xvfb() {
    local n=$1 tries owner _
    for tries in $(seq 10); do
        while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 "$2" -nolisten tcp > "$3" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do
            kill -0 "$XVFB_PID" 2> /dev/null || break
            owner=$(cat "/tmp/.X$n-lock" 2> /dev/null || true)
            if [ "${owner//[[:space:]]/}" = "$XVFB_PID" ] && xdotool getdisplaygeometry > /dev/null 2>&1; then
                return 0
            fi
            sleep 0.1
        done
        kill -0 "$XVFB_PID" 2> /dev/null && return 1  # up, but never answered
        wait "$XVFB_PID" 2> /dev/null || true
        XVFB_PID=""
        n=$((n + 1))
    done
    return 1
}

# wait_for_window: waits up to 10 seconds for the app (APP_PID) to show its window "Skelmir" and sets
# WINDOW to its id. Returns 1 when it does not, with WINDOW_ERROR saying why.
wait_for_window() {
    local _
    WINDOW=""
    WINDOW_ERROR=""
    for _ in $(seq 100); do
        WINDOW=$(xdotool search --onlyvisible --name '^Skelmir$' 2> /dev/null | head -1 || true)
        [ -n "$WINDOW" ] && return 0
        kill -0 "$APP_PID" 2> /dev/null || { WINDOW_ERROR="the app ended before its window opened"; return 1; }
        sleep 0.1
    done
    WINDOW_ERROR="no window"
    return 1
}

# read_content_scale: reads the size of WINDOW into WIDTH and HEIGHT; then px X and py Y print the
# window pixel of the content point (X, Y), the 750 x 480 content area being letterboxed onto the
# window.
read_content_scale() {
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"  # WINDOW, X, Y, WIDTH, HEIGHT, SCREEN
    CONTENT_SCALE=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 750; if (h / 480 < s) s = h / 480; print s }')
}
px() { awk -v s="$CONTENT_SCALE" -v w="$WIDTH" -v c="$1" 'BEGIN { printf "%d", (w - 750 * s) / 2 + c * s }'; }
py() { awk -v s="$CONTENT_SCALE" -v h="$HEIGHT" -v c="$1" 'BEGIN { printf "%d", (h - 480 * s) / 2 + c * s }'; }

# stop_app_and_xvfb: ends the app and the Xvfb that the script started, and waits for them.
stop_app_and_xvfb() {
    local pid
    for pid in "$APP_PID" "$XVFB_PID"; do
        [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    done
}

# wait_for WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds. Fails through the sourcing
# script's `fail`, naming WHAT, when E2E_TIMEOUT seconds pass or the app ends first.
wait_for() {
    local what=$1 end=$((SECONDS + E2E_TIMEOUT))
    shift
    until "$@"; do
        [ -z "$APP_PID" ] || kill -0 "$APP_PID" 2> /dev/null || fail "the app ended while waiting for $what"
        [ "$SECONDS" -lt "$end" ] || fail "waited $E2E_TIMEOUT s for $what"
        sleep 0.05
    done
}

# read_state: reads APP_STATE into FRAMES (presented so far), SCENE and SETTLED (1 when no change of
# screen, no transition and no timer is pending). Before the app's first frame: 0, "" and 0.
read_state() {
    local _a _b _c _d
    FRAMES="" SCENE="" SETTLED=""
    [ -n "$APP_STATE" ] && read -r _a FRAMES _b _c _d SCENE _d SETTLED < "$APP_STATE" 2> /dev/null || true
    FRAMES=${FRAMES:-0} SCENE=${SCENE:-} SETTLED=${SETTLED:-0}
}
# frames: prints the number of frames the window has presented so far.
frames() {
    read_state
    echo "$FRAMES"
}
frames_over() {
    read_state
    [ "$FRAMES" -gt "$1" ]
}
settled_since() {
    read_state
    [ "$FRAMES" -gt "$1" ] && [ "$SETTLED" = 1 ]
}
is_settled() {
    read_state
    [ "$SETTLED" = 1 ]
}
on_scene() {
    read_state
    [ "$SCENE" = "$1" ] && [ "$SETTLED" = 1 ]
}
# settle BEFORE: waits until the window has presented a frame since BEFORE (a count that `frames`
# printed before the input) and the picture has settled: what the input started has been drawn.
settle() { wait_for "the window to draw and settle after frame $1" settled_since "$1"; }
# wait_scene NAME: waits until the screen NAME is on and its entry is over.
wait_scene() { wait_for "the screen $1" on_scene "$1"; }
# next_frame BEFORE: waits until the window has presented a frame since BEFORE.
next_frame() { wait_for "a frame after frame $1" frames_over "$1"; }

# start_app_window FIRST_DISPLAY APP HOME OUT: an Xvfb of 1600 x 1100, the app started in it with HOME
# and XDG_DATA_HOME set to HOME (its output in OUT/app.log, Xvfb's in OUT/xvfb.log), its window found,
# the main menu up and the content scale read. Fails through the sourcing script's `fail`. Later `shot`
# and `differs` use HOME and OUT.
start_app_window() {
    SHOT_HOME=$3
    SHOT_OUT=$4
    APP_STATE="$SHOT_HOME/frames"
    start_xvfb "$1" 1600x1100x24 "$SHOT_OUT/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
    HOME="$SHOT_HOME" XDG_DATA_HOME="$SHOT_HOME" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$APP_STATE" \
        "$2" > "$SHOT_OUT/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window || { cat "$SHOT_OUT/app.log" >&2; fail "$WINDOW_ERROR"; }
    wait_scene scenes.MainMenuScene
    read_content_scale
}

# trainer_settings FILE: writes the VOR/NDB trainer's set-up that the scripts start from: the
# aircraft at the map's centre heading north (in the middle of the map window, content 255, 240),
# station 1 one mile north of it, station 2 one mile east, no wind, no sound.
trainer_settings() {
    mkdir -p "$(dirname "$1")"
    cat > "$1" << 'JSON'
{"soundOn":false,"panelIsCompactView":false,"panelOnRight":true,"applyWind":false,"showContrail":true,
 "HDG":0,"windDirection":0,"windSpeed":0,"VOR1SectorsVisibile":true,"VOR2SectorsVisibile":false,
 "nav1OBS":0,"nav2OBS":90,"airplaneX":968,"airplaneY":768,"nav1X":968,"nav1Y":616.0971125,
 "nav2X":1119.9028875,"nav2Y":768,"nav1DispType":"HSI","nav2DispType":"RMI"}
JSON
}

# click X Y: a left click at the content point (X, Y).
click() { xdotool mousemove --window "$WINDOW" "$(px "$1")" "$(py "$2")" click 1; }
# click_and_settle X Y: a click that changes the picture (a button, a screen to open); returns once the
# window has drawn what it started to its end.
click_and_settle() {
    local before
    before=$(frames)
    click "$1" "$2"
    settle "$before"
}
# drag X1 Y1 X2 Y2 [STEPS]: the left button held from one content point to the other in STEPS moves
# (10 unless given), each waited for until the window has drawn it (what is dragged moves with every
# step), then let go.
drag() {
    local i steps=${5:-10} before
    xdotool mousemove --window "$WINDOW" "$(px "$1")" "$(py "$2")" mousedown 1
    for i in $(seq 1 "$steps"); do
        before=$(frames)
        xdotool mousemove --window "$WINDOW" \
            "$(px "$(awk -v a="$1" -v b="$3" -v i="$i" -v n="$steps" 'BEGIN { print a + (b - a) * i / n }')")" \
            "$(py "$(awk -v a="$2" -v b="$4" -v i="$i" -v n="$steps" 'BEGIN { print a + (b - a) * i / n }')")"
        next_frame "$before"
    done
    xdotool mouseup 1
}

# png_complete FILE: whether FILE is a whole PNG (its last chunk, IEND, written).
png_complete() {
    [ "$(tail -c 8 "$1" 2> /dev/null | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ]
}
found_shot() {
    SHOT_FILE=$(ls "$SHOT_HOME/skelmir/"*x*_*.png 2> /dev/null | head -1 || true)
    [ -n "$SHOT_FILE" ] && png_complete "$SHOT_FILE"
}
# shot NAME: the app's own screenshot (the key "s" saves WIDTHxHEIGHT_STAMP.png into its documents
# folder), moved to OUT/NAME.png as soon as it is whole, so that it shows what the window drew. The
# caller waits for what it wants to show first (settle, wait_scene). Returns once the app has ended
# the frame that wrote it, so that the next input does not find it busy.
shot() {
    xdotool windowfocus --sync "$WINDOW" 2> /dev/null || true
    xdotool key s
    wait_for "the screenshot $1" found_shot
    wait_for "the app to settle after the screenshot $1" is_settled
    mv "$SHOT_FILE" "$SHOT_OUT/$1.png"
}

# differs A B: fails when the screenshots A and B are the same picture.
differs() {
    ! cmp -s "$SHOT_OUT/$1.png" "$SHOT_OUT/$2.png" || fail "$2 looks the same as $1"
}
