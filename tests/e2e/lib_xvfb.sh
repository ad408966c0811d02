# What the real-window scripts here share, sourced by them (it is not a test of its own): the check
# for the tools, an Xvfb of their own on a free display, the app's window and the mapping from the
# app's content units to window pixels. Works with and without `set -e`.

XVFB_PID=""
APP_PID=""  # the sourcing script sets it when it starts the app
WINDOW=""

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

# start_app_window FIRST_DISPLAY APP HOME OUT: an Xvfb of 1600 x 1100, the app started in it with HOME
# and XDG_DATA_HOME set to HOME (its output in OUT/app.log, Xvfb's in OUT/xvfb.log), its window found
# and the content scale read. Fails through the sourcing script's `fail`. Later `shot` and `differs`
# use HOME and OUT.
start_app_window() {
    SHOT_HOME=$3
    SHOT_OUT=$4
    start_xvfb "$1" 1600x1100x24 "$SHOT_OUT/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
    HOME="$SHOT_HOME" XDG_DATA_HOME="$SHOT_HOME" SDL_AUDIODRIVER=dummy "$2" > "$SHOT_OUT/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window || { cat "$SHOT_OUT/app.log" >&2; fail "$WINDOW_ERROR"; }
    sleep 1
    read_content_scale
}

# shot NAME: the app's own screenshot (the key "s" saves WIDTHxHEIGHT_STAMP.png into its documents
# folder), moved to OUT/NAME.png at once, so that it shows what the window drew.
shot() {
    local f=""
    sleep 0.4
    xdotool windowfocus --sync "$WINDOW" 2> /dev/null || true
    xdotool key s
    for _ in $(seq 50); do
        f=$(ls "$SHOT_HOME/skelmir/"*x*_*.png 2> /dev/null | head -1 || true)
        [ -n "$f" ] && break
        sleep 0.1
    done
    [ -n "$f" ] || fail "no screenshot for $1"
    sleep 0.2
    mv "$f" "$SHOT_OUT/$1.png"
}

# differs A B: fails when the screenshots A and B are the same picture.
differs() {
    ! cmp -s "$SHOT_OUT/$1.png" "$SHOT_OUT/$2.png" || fail "$2 looks the same as $1"
}
