#!/usr/bin/env bash
# Sets everything up and plays the bundled demo game. Extra arguments go to
# the player (for example --window or --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
GAME="$BUILD_DIR/games/demo"
if [ -f "$GAME/data/\$\$\$.b" ]; then
  exec "$BUILD_DIR/talmor" --game "$GAME" "$@"
fi
exec "$BUILD_DIR/talmor" "$@"
