#!/usr/bin/env bash
# Plays three story pages in a window (the jungle, the prison gate, the family) and checks the
# screenshots by their pixels: a scene shows, and the narration panel, with its line typed out, sits
# where the layout puts it inside the screen. Run it under a virtual X server (tests/xvfb-run.sh, as
# ctest does).
#   story_shots.sh APEBREAK SHOT_CHECK OUTPUT_DIR
set -euo pipefail
app=$1 check=$2 keep=$3
mkdir -p "$keep"
data=$(mktemp -d)
# Shots and logs are made in a folder of this run's own (runs may overlap) and kept in the end.
out="$data/out"
mkdir -p "$out"
trap 'cp -f "$out"/* "$keep"/ 2>/dev/null; rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
panel='"/Canvas/Narration Panel/Narration"'
cat > "$out/shots.script" <<SCRIPT
store int Quest 0
load CutScene
waitfor text $panel "Poachers came to the clearing at dawn and caged you on their truck." timeout 5
screenshot $out/story-jungle.png
waitfor log "Scene : 2" timeout 20
waitfor text $panel "Your troop was marched into the city prison, ape after ape." timeout 5
wait 1.5
screenshot $out/story-prison.png
store int Quest 13
load CutScene
waitfor text $panel "Your mate and your little ones found you. The family is together again." timeout 5
wait 2
screenshot $out/story-family.png
SCRIPT
if ! "$app" --data-dir "$data/game" --no-vsync --seed 7 --script "$out/shots.script" > "$out/shots.log" 2>&1; then
    echo "FAIL: the story pages did not play"; cat "$out/shots.log"; exit 1
fi
# The panel is 1060 x 112 canvas units, centred, its middle 126 units above the bottom edge: at
# 1280 x 720 one unit is one pixel.
"$check" 110 538 1170 650 "$out/story-jungle.png" "$out/story-prison.png" "$out/story-family.png"
