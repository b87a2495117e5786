#!/usr/bin/env bash
# Runs the game in a window for a few frames of each of the five scenes, keeps a screenshot of
# each, and checks that none is blank and no two are alike; and once with no display. Run it under
# a virtual X server (tests/xvfb-run.sh, as ctest does).
#   scenes_test.sh APEBREAK PNG_CHECK OUTPUT_DIR
set -euo pipefail
app=$1 check=$2 keep=$3
mkdir -p "$keep"
data=$(mktemp -d)
# Shots and logs are made in a folder of this run's own (runs may overlap) and kept in the end.
out="$data/out"
mkdir -p "$out"
trap 'cp -f "$out"/* "$keep"/ 2>/dev/null; rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
# In a sanitizer build, Mesa's worker threads at exit can crash LeakSanitizer's thread tracer here;
# the window tests and the headless tests look for leaks instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Without a display the game says so and plays the headless demo.
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$app" --data-dir "$data/game" --frames 3 > "$out/no-display.log" 2>&1 ||
   ! grep -q "no display available; running the headless demo instead" "$out/no-display.log"; then
    echo "FAIL: without a display"; cat "$out/no-display.log"; exit 1
fi
shots=()
for scene in MainMenu InAppPurchase Loading CutScene MainScene; do
    if ! "$app" --data-dir "$data/game" --scene "$scene" --frames "${FRAMES:-6}" \
            --no-vsync --seed 7 --screenshot "$out/$scene.png" > "$out/$scene.log" 2>&1; then
        echo "FAIL: scene $scene did not run"; cat "$out/$scene.log"; exit 1
    fi
    grep -q "Screenshot: $out/$scene.png (1280 x 720)" "$out/$scene.log" || { echo "FAIL: no screenshot of $scene"; cat "$out/$scene.log"; exit 1; }
    shots+=("$out/$scene.png")
done
"$check" "${shots[@]}"
