#!/usr/bin/env bash
# Sets everything up and plays the bundled demo game. Extra arguments go to
# the player (for example --window or --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
GAME="$BUILD_DIR/games/demo"
# A window unless the player asks for full screen (F4 or Alt+Enter switches).
MODE=(--window)
for arg in "$@"; do
  case "$arg" in --window|--fullscreen|--headless) MODE=() ;; esac
done
if [ -f "$GAME/data/\$\$\$.b" ]; then
  exec "$BUILD_DIR/talmor" --game "$GAME" "${MODE[@]}" "$@"
fi
exec "$BUILD_DIR/talmor" "${MODE[@]}" "$@"
