#!/usr/bin/env bash
# The desktop player's window after the process was held up: under Xvfb, the demo's title
# is paused (SIGSTOP) for 100 ms to 2 s and let go on (SIGCONT); each time the window's
# picture (xwd) must move again within a second. Prints the delays; fails otherwise.
# Needs build/talmor and the demo (scripts/setup.sh); installs Xvfb and xwd when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
if ! command -v Xvfb >/dev/null || ! command -v xwd >/dev/null; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xvfb x11-apps
fi
PLAYER=${PLAYER:-build/talmor}
[ -x "$PLAYER" ] && [ -d build/games/demo ] || { echo "stall-check: build the player and the demo first" >&2; exit 1; }

work=$(mktemp -d)
player="" xvfb=""
cleanup() {
  if [ -n "$player" ]; then kill -CONT "$player" 2>/dev/null || true; kill "$player" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -r build/games/demo "$work/demo"

# A display of its own.
for n in $(seq 91 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# The game state every 15 ticks, to know when the title takes keys.
ticks=()
for tick in $(seq 15 15 7200); do ticks+=(--dump-state-at "$tick:$work/now.json"); done
DISPLAY=$display SDL_AUDIODRIVER=dummy HOME=$work "$PLAYER" --game "$work/demo" --window "${ticks[@]}" \
  >"$work/player.log" 2>&1 &
player=$!

# The scene and the game's frame count of the last dump.
state() { grep -o '"scene": *[0-9]*\|"frame_count": *[0-9]*' "$work/now.json" 2>/dev/null | sed 's/.*: *//' | tr '\n' ' ' || true; }
ready=""
for _ in $(seq 1200); do
  read -r scene frames _ <<<"$(state) x 0"
  if [ "$scene" = 6 ] && [ "$frames" -ge 90 ] 2>/dev/null; then ready=1; break; fi
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
[ -n "$ready" ] || { echo "stall-check: the title did not show"; cat "$work/player.log"; exit 1; }

shot() { DISPLAY=$display xwd -root -silent >"$1"; }
now_ms() { date +%s%3N; }
failed=0
for ms in 100 200 300 500 2000; do
  kill -STOP "$player"
  sleep "$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')"
  shot "$work/still.xwd"
  kill -CONT "$player"
  resumed=$(now_ms)
  delay=""
  shots=0
  while (($(now_ms) - resumed < 1000)); do
    shot "$work/now.xwd"
    shots=$((shots + 1))
    if ! cmp -s "$work/still.xwd" "$work/now.xwd"; then delay=$(($(now_ms) - resumed)); break; fi
  done
  if [ -n "$delay" ]; then
    echo "ok   paused $ms ms: the window's picture moved again $delay ms after it went on"
  else
    echo "FAIL paused $ms ms: the window's picture stood still for a second after it went on ($shots pictures)"
    failed=1
  fi
  sleep 0.5
done
kill -0 "$player" 2>/dev/null || { echo "FAIL the player ended"; cat "$work/player.log"; exit 1; }
exit $failed
