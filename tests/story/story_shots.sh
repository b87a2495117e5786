#!/usr/bin/env bash
# Plays three story pages in a window under Xvfb (the jungle, the prison gate, the family) and checks
# the screenshots by their pixels: a scene shows, and the narration panel, with its line typed out,
# sits where the layout puts it inside the screen.
#   story_shots.sh APEBREAK SHOT_CHECK OUTPUT_DIR
set -euo pipefail
app=$1 check=$2 out=$3
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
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
rm -f "$out"/story-*.png
if ! xvfb-run -a -s '-screen 0 1280x720x24 -noreset' "$app" --data-dir "$data" --no-vsync --seed 7 \
        --script "$out/shots.script" > "$out/shots.log" 2>&1; then
    echo "FAIL: the story pages did not play"; cat "$out/shots.log"; exit 1
fi
# The panel is 1060 x 112 canvas units, centred, its middle 126 units above the bottom edge: at
# 1280 x 720 one unit is one pixel.
"$check" 110 538 1170 650 "$out/story-jungle.png" "$out/story-prison.png" "$out/story-family.png"
