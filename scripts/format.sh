#!/usr/bin/env bash
# Formats the C++ sources of src/, tests/, tools/, bench/ and fuzz/ with the
# project's .clang-format, in place. The web platform's units are left as written:
# their embedded JavaScript is not C++.
#   scripts/format.sh           formats every file
#   scripts/format.sh --check   changes nothing; lists the files that are not
#                               formatted and exits 1 when there is any
#   scripts/format.sh [--check] FILE...   only these files
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (scripts/setup.sh installs it)" >&2
  exit 2
fi
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' \
    'tools/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' \
    ':(exclude)src/device/web/*')
fi
if ((check == 0)); then
  # A second pass settles the few places where the first one's result would be
  # formatted again (comments realigned after a wrapped line).
  if ((${#files[@]})); then
    "$CLANG_FORMAT" -i --style=file "${files[@]}"
    "$CLANG_FORMAT" -i --style=file "${files[@]}"
  fi
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    unformatted=1
  fi
done
if ((unformatted)); then echo "format: the files above are not formatted; run scripts/format.sh" >&2; fi
exit $unformatted
