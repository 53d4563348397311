#!/usr/bin/env bash
# Makes the README's screenshots anew from screen dumps of headless runs on
# a scratch copy of the demo workstation: docs/screenshots/*.svg.
#
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
out="$top/docs/screenshots"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -R "$top/examples/demo/." "$scratch/"
rm -f "$scratch"/*.state.toml "$scratch"/*.state.toml.lock
mkdir -p "$out"

# name, program, key script (the run ends when its keys run out), title
shots=(
  "appmenu-pick-list|appmenu|/B /S|{Down}|appmenu: the pick list of the demo workstation"
  "appadmin-menu|appadmin||{Right}|appadmin: the menu bar with a pull-down"
  "appadmin-volumes|appadmin||{F1}|appadmin: the Volumes panel"
)
for shot in "${shots[@]}"; do
  IFS='|' read -r name program options keys title <<<"$shot"
  dump="$scratch/$name.dump"
  # shellcheck disable=SC2086
  WORKSTATION_FILE="$scratch/workstation.toml" WORKSTATION_HEADLESS=1 \
    WORKSTATION_KEYS="$keys" WORKSTATION_SCREEN_DUMP="$dump" \
    "$build/workstn/utils/manager/$program" $options >/dev/null 2>&1 </dev/null || true
  [ -s "$dump" ] || { echo "screenshots: $program left no screen dump" >&2; exit 1; }
  python3 "$top/scripts/dump_to_svg.py" "$dump" "$out/$name.svg" --title "$title"
  echo "screenshots: docs/screenshots/$name.svg"
done
