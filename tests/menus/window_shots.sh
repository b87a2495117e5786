#!/usr/bin/env bash
# Plays the menu road in a real window (run under tests/xvfb-run.sh with a screen of SIZE), keeps a
# screenshot of the logo, the privacy panel, the menu, the store and the level screen, and checks
# each by its pixels: not blank, and its panels and buttons wholly inside the picture.
#   window_shots.sh APEBREAK SHOT_CHECK SCRIPT OUTPUT_DIR SIZE
# A SIZE other than 1280x720 plays full screen, at the screen's size.
set -euo pipefail
app=$1 check=$2 script=$3 dir=$4 size=$5
# Mesa's threads at exit can trip LeakSanitizer's tracer; the headless tests look for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
gold=f5c238 green=54ad5c plate=1c170f
rm -rf "$dir" && mkdir -p "$dir/data"
args=(--data-dir "$dir/data" --script "$script" --no-vsync)
[ "$size" = 1280x720 ] || args+=(--fullscreen)
if ! (cd "$dir" && "$app" "${args[@]}") > "$dir/run.log" 2>&1; then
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
