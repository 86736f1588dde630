#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus
# under fuzz/corpus/NAME.
#   scripts/fuzz.sh RUNS      a fixed number of inputs per target from a fixed
#                             seed: the same inputs on every machine (CI)
#   scripts/fuzz.sh -t SECS   SECS seconds per target from a random seed
#                             (a longer search, by hand)
# A finding prints the fuzzer's report and the input as base64, so that a CI
# log alone is enough to reproduce it.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=""
if [ "${1:-}" = "-t" ]; then
  LIMIT=(-max_total_time="${2:-60}")
else
  RUNS=${1:-20000}
fi
shopt -s nullglob
targets=(fuzz/*.cpp)
if ((${#targets[@]} == 0)); then echo "fuzz: no targets"; exit 0; fi
BUILD_DIR=build-fuzz BUILD_TYPE=RelWithDebInfo \
  CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALMOR_FUZZ=ON -DTALMOR_TESTS=OFF" \
  bash scripts/setup.sh
status=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  if [ -n "$RUNS" ]; then
    # An input of the event fuzzer plays a few hundred frames of a game, about a
    # thousand times what a reader's input costs under the sanitizers: it gets a
    # hundredth of the count.
    runs=$RUNS
    [ "$name" = FuzzEvents ] && runs=$(((RUNS + 99) / 100))
    LIMIT=(-runs="$runs" -seed=1)
  fi
  corpus="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work/corpus"/ 2>/dev/null || mkdir -p "$work/corpus"
  echo "fuzz: $name (${LIMIT[*]})"
  if "build-fuzz/$name" "${LIMIT[@]}" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
    grep -a -E '^(Done|stat::number_of_executed_units)' "$work/log" || true
  else
    status=1
    echo "fuzz: $name FOUND A FAULT"
    # The report without the progress lines and the recommended dictionary.
    grep -a -v -E '^(#[0-9]+|"|###### |INFO: |MERGE-)' "$work/log" | tail -80
    for crash in "$work"/crash-* "$work"/oom-* "$work"/timeout-* "$work"/leak-*; do
      echo "fuzz: input $(basename "$crash"), $(stat -c %s "$crash") bytes, base64:"
      head -c 16384 "$crash" | base64 -w 0; echo
    done
  fi
  rm -rf "$work"
done
exit $status
