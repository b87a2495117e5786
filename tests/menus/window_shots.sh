#!/usr/bin/env bash
# Plays the menu road in a real window under Xvfb at 1280 x 720 and at a 2400 x 1080 phone's size,
# keeps a screenshot of the logo, the privacy panel, the menu, the store and the level screen, and
# checks each by its pixels: not blank, and its panels and buttons wholly inside the picture.
#   window_shots.sh APEBREAK SHOT_CHECK SCRIPT OUTPUT_DIR
set -euo pipefail
app=$1 check=$2 script=$3 out=$4
export SDL_AUDIODRIVER=dummy
# Mesa's threads at exit can trip LeakSanitizer's tracer; the headless tests look for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
gold=f5c238 green=54ad5c plate=1c170f
for size in 1280x720 2400x1080; do
    dir="$out/$size"
    rm -rf "$dir" && mkdir -p "$dir/data"
    args=(--data-dir "$dir/data" --script "$script" --no-vsync)
    [ "$size" = 1280x720 ] || args+=(--fullscreen)
    if ! (cd "$dir" && xvfb-run -a -s "-screen 0 ${size}x24 -noreset" "$app" "${args[@]}") > "$dir/run.log" 2>&1; then
        echo "FAIL: the menu road did not play at $size"; cat "$dir/run.log"; exit 1
    fi
    w=${size%x*} h=${size#*x}
    for shot in logo policy menu store levels; do
        grep -q "Screenshot: $shot.png ($w x $h)" "$dir/run.log" ||
            { echo "FAIL: no $w x $h screenshot of $shot"; cat "$dir/run.log"; exit 1; }
    done
    "$check" "$dir/logo.png" "$plate:0.05"
    "$check" "$dir/policy.png" "$green:0.01"
    "$check" "$dir/menu.png" "$gold:0.01"
    "$check" "$dir/store.png" "$green:0.01" "$gold:0.004"
    "$check" "$dir/levels.png" "$green:0.01" "$gold:0.004"
done
