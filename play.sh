#!/usr/bin/env bash
# Installs what is missing, builds a release and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target apebreak
game=build/release/app/apebreak
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play.sh: no display found; running a short headless demo instead."
    exec "$game" --headless --frames 600 "$@"
fi
exec "$game" "$@"
