#!/usr/bin/env bash
# The layering check on planted files: each case writes one file with one include into an empty
# tree and runs scripts/check-layers (with the real table) on it. Forbidden edges must fail with a
# line naming the file and the edge; allowed ones must pass.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# file | include line | expected exit | expected text in the output (allowed edges expect nothing)
cases=(
    'game/status/planted.cpp|#include "game/mission/quest_manager.hpp"|1|game/status/planted.cpp:1: includes game/mission/quest_manager.hpp: game/status may not include game/mission'
    'game/player/planted.cpp|#include "game/story/cutscenes.hpp"|1|game/player may not include game/story'
    'game/common/planted.hpp|#include "game/status/status_c.hpp"|1|game/common may not include game/status'
    'platform/core/planted.cpp|#include "game/common/seams.hpp"|1|platform/core may not include game/common'
    'platform/log/planted.cpp|#include "platform/core/world.hpp"|1|platform/log may not include platform/core'
    'game/npc/planted.cpp|#include "platform/physics/bullet_world.hpp"|1|includes platform/physics/bullet_world.hpp, a header only platform/physics may include'
    'app/planted.cpp|#include "platform/frontend/gl_util.hpp"|1|a header only platform/frontend may include'
    'game/mission/planted.cpp|#include "platform/core/by_name.hpp"|1|a header only platform, tests may include'
    'game/vehicles/planted.cpp|#include "platform/frontend/frontend.hpp"|1|game/vehicles may not include platform/frontend'
    'game/hud/planted.cpp|#include <btBulletDynamicsCommon.h>|1|includes <btBulletDynamicsCommon.h>: game sees platform headers only'
    'game/menus/planted.cpp|#  include <SDL.h>|1|includes <SDL.h>'
    'game/newthing/planted.cpp|#include "game/common/keys.hpp"|1|game/newthing/planted.cpp: its folder has no row in the layer table'
    'game/player/planted.cpp|#include "../mission/quest_manager.hpp"|1|game/player may not include game/mission'
    'game/player/planted.cpp|#include "game/status/seams.hpp"|0|'
    'game/mission/planted.cpp|#include "game/player/seams.hpp"|0|'
    'game/story/planted.cpp|#include "platform/desktop/desktop.hpp"|0|'
    'platform/physics/planted.cpp|#include "bullet_world.hpp"|0|'
    'tests/frontend/planted.cpp|#include "platform/frontend/sdl_audio.hpp"|0|'
    'game/status/planted.cpp|#include <vector>|0|'
)

for c in "${cases[@]}"; do
    IFS='|' read -r file line want text <<<"$c"
    root="$work/case"
    rm -rf "$root"
    mkdir -p "$root/$(dirname "$file")"
    printf '%s\n' "$line" >"$root/$file"
    out="$("$check" --root "$root" 2>&1)"
    got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $file with '$line' exited $got, expected $want: $out"
        failures=$((failures + 1))
    elif [ -n "$text" ] && [[ "$out" != *"$text"* ]]; then
        echo "FAIL: $file with '$line' said '$out', expected it to say '$text'"
        failures=$((failures + 1))
    elif [ -z "$text" ] && [ -n "$out" ]; then
        echo "FAIL: $file with '$line' passed but said '$out'"
        failures=$((failures + 1))
    fi
done

# One forbidden include among allowed files is still found, and only it is named.
root="$work/mixed"
mkdir -p "$root/game/status" "$root/game/mission"
printf '#include "game/common/keys.hpp"\n#include <string>\n' >"$root/game/status/fine.cpp"
printf '#include "game/status/status_c.hpp"\n' >"$root/game/mission/fine.cpp"
printf '#include "game/common/seams.hpp"\n\n#include "game/player/dogsactive.hpp"\n' >"$root/game/status/bad.hpp"
out="$("$check" --root "$root" 2>&1)"
if [ $? -ne 1 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ "$out" != *"game/status/bad.hpp:3:"* ]]; then
    echo "FAIL: mixed tree: expected one line for game/status/bad.hpp:3, got: $out"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "layers: ${#cases[@]} planted cases and a mixed tree behave"
exit $((failures > 0))
