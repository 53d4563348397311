#!/usr/bin/env bash
# Every manual page renders without a single warning from groff, and names
# the programs' exit statuses.
set -euo pipefail
src="$2"
status=0
for page in "$src"/docs/man/*.[15]; do
  warnings="$(groff -k -mandoc -Tutf8 -ww -z "$page" 2>&1 || true)"
  if [ -n "$warnings" ]; then
    echo "FAIL: $page renders with warnings:"
    echo "$warnings"
    status=1
  fi
  text="$(groff -k -mandoc -Tutf8 "$page" 2>/dev/null | col -b)"
  for section in NAME SYNOPSIS DESCRIPTION; do
    if ! grep -q "^$section" <<<"$text"; then
      echo "FAIL: $page has no $section section"
      status=1
    fi
  done
  case "$page" in
    *.1)
      if ! grep -q '^EXIT STATUS' <<<"$text"; then
        echo "FAIL: $page has no EXIT STATUS section"
        status=1
      fi ;;
  esac
done
for name in appmenu.1 appadmin.1 workstation.1 appdb.1 workstation.toml.5; do
  if [ ! -f "$src/docs/man/$name" ]; then
    echo "FAIL: docs/man/$name is missing"
    status=1
  fi
done
exit "$status"
