#!/usr/bin/env bash
# The real window's pace and memory, measured (not tested: a small or busy machine gives other
# figures). Under Xvfb at 1500 x 960, for each renderer, RUNS times (3 unless given): the app is
# started on the VOR/NDB trainer's usual set-up, the main menu's resident memory is read, the
# trainer is opened and its aircraft dragged to and fro for about three seconds with a pointer move
# every 8 ms (more often than the display refreshes), counting the frames presented (the app's own
# count, SKELMIR_FRAME_COUNTER), then the trainer's resident memory is read. Prints the minimum,
# median and maximum of each figure.
#
# Usage: bench/window_frames.sh SKELMIR_BINARY [RENDERER...]
#   RENDERER: "software" (the default on a machine without a graphics device) or any driver SDL
#   knows (SDL_RENDER_DRIVER), e.g. opengl; software and opengl unless given. RUNS=N sets the runs.
# Needs Xvfb and xdotool (`make bench-window` builds the app and runs it).
set -euo pipefail

app=${1:?usage: window_frames.sh SKELMIR_BINARY [RENDERER...]}
shift
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=(software opengl)
runs=${RUNS:-3}
source "$(dirname "$0")/../tests/e2e/lib_xvfb.sh"
need_tools Xvfb xdotool

work=$(mktemp -d)
cleanup() {
    stop_app_and_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "window_frames: $*" >&2
    exit 1
}

resident_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$APP_PID/status"; }
now() { date +%s.%N; }

# one_run RENDERER: prints "FPS MENU_MB TRAINER_MB".
one_run() {
    local home="$work/home" driver=$1 rate menu trainer t0 t1 n before moves=() i x
    rm -rf "$home"
    trainer_settings "$home/skelmir/userSettings.json"
    APP_STATE="$home/frames"
    start_xvfb 160 1600x1100x24 "$work/xvfb.log" || fail "Xvfb did not start on $DISPLAY"
    if [ "$driver" = software ]; then
        env -u SDL_RENDER_DRIVER HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy \
            SKELMIR_FRAME_COUNTER="$APP_STATE" "$app" > "$work/app.log" 2>&1 &
    else
        SDL_RENDER_DRIVER="$driver" HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy \
            SKELMIR_FRAME_COUNTER="$APP_STATE" "$app" > "$work/app.log" 2>&1 &
    fi
    APP_PID=$!
    wait_for_window || { cat "$work/app.log" >&2; fail "$WINDOW_ERROR"; }
    read_content_scale
    wait_scene scenes.MainMenuScene
    sleep 1  # what the menu lets go of after its first frames
    menu=$(resident_mb)
    click 375 232
    wait_scene scenes.LateralNavScene
    for i in $(seq 0 374); do
        x=$((255 + (i % 120 < 60 ? i % 120 : 120 - i % 120) - 30))
        moves+=(mousemove --window "$WINDOW" "$(px "$x")" "$(py 240)" sleep 0.008)
    done
    xdotool mousemove --window "$WINDOW" "$(px 225)" "$(py 240)" mousedown 1
    sleep 0.2
    before=$(frames)
    t0=$(now)
    xdotool "${moves[@]}"
    n=$(($(frames) - before))
    t1=$(now)
    xdotool mouseup 1
    rate=$(awk -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", n / (b - a) }')
    sleep 0.5
    trainer=$(resident_mb)
    stop_app_and_xvfb
    APP_PID="" XVFB_PID=""
    echo "$rate $menu $trainer"
}

# stats VALUES...: "min M  median M  max M".
stats() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "min %7.1f   median %7.1f   max %7.1f\n", v[1], m, v[NR] }'
}

echo "window_frames: $runs runs of each renderer, window 1500 x 960 under Xvfb ($(nproc) cores)"
for r in "${renderers[@]}"; do
    fps=() menu=() trainer=()
    for _ in $(seq "$runs"); do
        one_run "$r" > "$work/run.txt"
        read -r f m t < "$work/run.txt"
        fps+=("$f") menu+=("$m") trainer+=("$t")
    done
    echo "--- $r"
    printf '  %-38s %s\n' "dragging, frames a second:" "$(stats "${fps[@]}")"
    printf '  %-38s %s\n' "resident on the main menu, MB:" "$(stats "${menu[@]}")"
    printf '  %-38s %s\n' "resident in the trainer after it, MB:" "$(stats "${trainer[@]}")"
done
