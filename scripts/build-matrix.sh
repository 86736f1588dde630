#!/usr/bin/env bash
# Builds everything (library, player, tools, tests, benchmarks) with each compiler and
# build type, warnings as errors as always, into build-matrix/COMPILER-TYPE, one
# configuration after the other, and prints one line per configuration.
#   scripts/build-matrix.sh                     all of gcc, clang x Debug, RelWithDebInfo, Release
#   scripts/build-matrix.sh gcc-Release clang   only these (a compiler alone means its three types)
#   scripts/build-matrix.sh --test ...          also run the unit tests of each build with CTest
# Environment: JOBS (default: the number of cores), CMAKE_ARGS (extra configure arguments).
# A failed configuration leaves its log in build-matrix/COMPILER-TYPE.log; the exit status
# is 1 when any configuration failed.
set -uo pipefail
cd "$(dirname "$0")/.."

TYPES=(Debug RelWithDebInfo Release)
COMPILERS=(gcc clang)
RUN_TESTS=0
JOBS=${JOBS:-$(nproc)}

usage() {
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

picked=()
for arg in "$@"; do
  case "$arg" in
    --test) RUN_TESTS=1 ;;
    -h|--help) usage ;;
    gcc|clang)
      for t in "${TYPES[@]}"; do picked+=("$arg-$t"); done ;;
    gcc-*|clang-*)
      t=${arg#*-}
      if [[ " ${TYPES[*]} " != *" $t "* ]]; then
        echo "build-matrix: unknown build type '$t' in '$arg' (one of ${TYPES[*]})" >&2
        exit 2
      fi
      picked+=("$arg") ;;
    *)
      echo "build-matrix: unknown configuration '$arg' (gcc, clang, or e.g. gcc-Release)" >&2
      exit 2 ;;
  esac
done
if ((${#picked[@]} == 0)); then
  for c in "${COMPILERS[@]}"; do
    for t in "${TYPES[@]}"; do picked+=("$c-$t"); done
  done
fi

# The same compiler cache as scripts/setup.sh: checkouts side by side share objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p build-matrix
status=0
summary=()
for config in "${picked[@]}"; do
  compiler=${config%%-*}
  type=${config#*-}
  if [ "$compiler" = gcc ]; then cc=gcc; cxx=g++; else cc=clang; cxx=clang++; fi
  dir=build-matrix/$config
  log=build-matrix/$config.log
  start=$(date +%s)
  echo "build-matrix: $config: building into $dir (log $log)"
  result=built
  # shellcheck disable=SC2086
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${LAUNCHER[@]}" \
      -DTALMOR_TESTS=ON -DTALMOR_BENCH=ON ${CMAKE_ARGS:-} >"$log" 2>&1; then
    result="failed to configure"
  # Ninja goes on past a failed unit (-k 0): one run shows every error of a configuration.
  elif ! cmake --build "$dir" -j "$JOBS" -- -k 0 >>"$log" 2>&1; then
    result="failed"
  fi
  built_at=$(date +%s)
  line=$(printf '%-20s %-22s %5ds' "$config" "$result" $((built_at - start)))
  if [ "$result" != built ]; then
    status=1
    # The units that failed, then the first errors; the whole log stays on disk.
    grep -E '^FAILED: ' "$log" | sed 's/^FAILED: /    failed: /'
    grep -E -m 5 'error:' "$log" | cut -c1-240 | sed 's/^/    /'
  elif ((RUN_TESTS)); then
    if ctest --test-dir "$dir" --output-on-failure -j "$JOBS" >>"$log" 2>&1; then
      tests="tests passed"
    else
      tests="TESTS FAILED"
      status=1
      grep -E '^\s*[0-9]+ - .*\((Failed|SEGFAULT|Subprocess|Timeout|Exception)' "$log" | sed 's/^/    /'
    fi
    line="$line  $(printf '%-14s %5ds' "$tests" $(($(date +%s) - built_at)))"
  fi
  echo "$line"
  summary+=("$line")
done

echo "build-matrix: summary"
printf '  %s\n' "${summary[@]}"
exit $status
