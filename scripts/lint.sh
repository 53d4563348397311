#!/usr/bin/env bash
# The code's own gates, as CI runs them:
#
#   scripts/lint.sh format   every tracked C++ file is as clang-format
#                            (root .clang-format) writes it
#   scripts/lint.sh tidy     clang-tidy (root .clang-tidy) finds nothing in
#                            the system's code: database/, netware/,
#                            winkit/, workstn/ (needs build/ configured, for
#                            its compile_commands.json)
#
# With no argument both run. Each prints what it found and fails when it
# found anything.
set -euo pipefail
cd "$(dirname "$0")/.."

checked_dirs='database|netware|winkit|workstn'

cpp_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o -path './build-*' -prune -o \
      \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
  fi
}

lint_format() {
  echo "lint: clang-format check"
  local out
  out=$(cpp_files | xargs clang-format --dry-run 2>&1 || true)
  if [ -n "$out" ]; then
    echo "$out" | grep -E '^[^ ].*(warning|error):' | sed 's/:.*//' | sort -u |
      sed 's/^/lint: not formatted: /'
    echo "lint: run clang-format -i on the files above" >&2
    return 1
  fi
  echo "lint: clang-format: every file is formatted"
}

lint_tidy() {
  echo "lint: clang-tidy over ${checked_dirs//|/, }"
  if [ ! -f build/compile_commands.json ]; then
    echo "lint: build/compile_commands.json is missing: configure build/ first" >&2
    return 2
  fi
  local here out
  here=$(pwd)
  out=$(run-clang-tidy -p build -j"$(nproc)" -quiet \
    -header-filter="^${here}/(${checked_dirs})/" "^${here}/(${checked_dirs})/" 2>&1) || {
    echo "$out" >&2
    return 1
  }
  if echo "$out" | grep -qE '(warning|error):'; then
    echo "$out" | grep -E -A3 '(warning|error):'
    echo "lint: clang-tidy found the problems above" >&2
    return 1
  fi
  echo "lint: clang-tidy: no findings"
}

case "${1:-all}" in
  format) lint_format ;;
  tidy) lint_tidy ;;
  all) lint_format && lint_tidy ;;
  *) echo "lint: unknown gate \"$1\" (format, tidy)" >&2; exit 2 ;;
esac
