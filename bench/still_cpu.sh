#!/usr/bin/env bash
# What a still screen costs in the real window: the app runs under an Xvfb of its own (1500 x 960),
# is taken to each screen named by a click as a user would, left alone for two seconds, and then its
# processor time over SECONDS is read from /proc (user + system). Each screen is measured RUNS times
# in a fresh app; the line for a screen gives min/median/max of the share of one core, and the frames
# presented while still (SKELMIR_FRAME_COUNTER).
#
# Usage: bench/still_cpu.sh [--runs N] [--seconds S] SKELMIR_BINARY [SCREEN...]
#   SCREEN: menu lateralnav ils dme settings help dme-explain (all of them when none is named)
# Environment passes through (SDL_RENDER_DRIVER=opengl measures the OpenGL renderer).
# Needs Xvfb and xdotool.
set -euo pipefail

runs=3
seconds=20
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        *) break ;;
    esac
done
app=${1:?usage: still_cpu.sh [--runs N] [--seconds S] SKELMIR_BINARY [SCREEN...]}
shift
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(menu lateralnav ils dme settings help dme-explain)
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "still_cpu: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

n=170
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1500x960x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# click X Y: a click at the content point (X, Y) of the 750 x 480 area letterboxed onto the window.
click() {
    local x y
    x=$(awk -v s="$scale" -v w="$WIDTH" -v c="$1" 'BEGIN { printf "%d", (w - 750 * s) / 2 + c * s }')
    y=$(awk -v s="$scale" -v h="$HEIGHT" -v c="$2" 'BEGIN { printf "%d", (h - 480 * s) / 2 + c * s }')
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 1.5
}

# One run on SCREEN: prints "PERCENT FRAMES".
measure() {
    local home="$work/home"
    rm -rf "$home"
    mkdir -p "$home/skelmir"
    echo '{"soundOn":false,"panelOnRight":true}' > "$home/skelmir/userSettings.json"
    HOME="$home" XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy SKELMIR_FRAME_COUNTER="$home/frames" \
        "$app" > "$work/app.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Skelmir$' 2> /dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { cat "$work/app.log" >&2; echo "still_cpu: no window" >&2; exit 1; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    scale=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { s = w / 750; if (h / 480 < s) s = h / 480; print s }')
    case $1 in
        menu) ;;
        lateralnav) click 375 232 ;;
        ils) click 375 287 ;;
        dme) click 375 342 ;;
        settings) click 375 397 ;;
        help) click 375 232; click 30 40; click 210 30 ;;
        dme-explain) click 375 342; click 50 86 ;;
        *) echo "still_cpu: no screen $1" >&2; exit 1 ;;
    esac
    sleep 2
    local f0 f1 t0 t1
    f0=$(awk '{ print $2 }' "$home/frames" 2> /dev/null || echo 0)
    t0=$(cpuTicks "$pid")
    sleep "$seconds"
    t1=$(cpuTicks "$pid")
    f1=$(awk '{ print $2 }' "$home/frames" 2> /dev/null || echo 0)
    kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true
    pid=""
    awk -v a="$t0" -v b="$t1" -v hz="$ticks" -v s="$seconds" -v f=$((f1 - f0)) \
        'BEGIN { printf "%.3f %d\n", (b - a) / hz / s * 100, f }'
}

for screen in "${screens[@]}"; do
    results=()
    frames=()
    for _ in $(seq "$runs"); do
        read -r percent presented < <(measure "$screen")
        results+=("$percent")
        frames+=("$presented")
    done
    printf '%s\n' "${results[@]}" | sort -g | awk -v name="$screen" -v s="$seconds" -v f="${frames[*]}" '
        { v[NR] = $1 }
        END { printf "%-11s CPU over %d s, %% of a core: min %.2f median %.2f max %.2f   frames presented while still: %s\n",
                     name, s, v[1], v[int((NR + 1) / 2)], v[NR], f }'
done
