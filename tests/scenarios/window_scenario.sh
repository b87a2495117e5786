#!/usr/bin/env bash
# Plays a scenario in a window, as ctest's headless run does, then takes a screenshot of its last
# frame and checks by pixels that the rectangle its "# shot: X0 Y0 X1 Y1" line names shows a drawn
# scene. Run it under a virtual X server (tests/xvfb-run.sh, as ctest does).
#   window_scenario.sh APEBREAK SHOT_CHECK SCRIPT CONTENT OUTPUT_DIR
set -euo pipefail
app=$1 check=$2 script=$3 content=$4 keep=$5
region=$(sed -n 's/^# shot: *//p' "$script" | head -n 1)
[ -n "$region" ] || { echo "FAIL: $script has no '# shot:' line"; exit 1; }
mkdir -p "$keep"
work=$(mktemp -d)
trap 'cp -f "$work"/*.png "$work"/*.log "$keep"/ 2>/dev/null; rm -rf "$work"' EXIT
name=$(basename "$script" .script)
{ cat "$script"; printf 'wait 0.3\nscreenshot %s/%s.png\n' "$work" "$name"; } > "$work/play.script"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if ! "$app" --data-dir "$work/data" --content "$content" --no-vsync --seed 7 --script "$work/play.script" \
        > "$work/$name.log" 2>&1; then
    echo "FAIL: the scenario did not pass in a window"; cat "$work/$name.log"; exit 1
fi
grep -q "Screenshot: $work/$name.png" "$work/$name.log" || { echo "FAIL: no screenshot"; cat "$work/$name.log"; exit 1; }
# shellcheck disable=SC2086
"$check" "$work/$name.png" $region
