#!/usr/bin/env bash
# The demo: the DOS menu loop C:\MENU.BAT of the demo workstation,
# carried out by the workstation's command interpreter (`workstation
# batch`). It runs on a scratch copy of this folder, so that the committed
# database, description and folders stay as they are; the copy goes when
# the demo ends, after `workstation show` has listed what the menu left.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
bin="${APPMGR_BUILD_DIR:-$top/build}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/appmgr-demo-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cp -R "$here/." "$scratch/"
rm -f "$scratch"/workstation.state.toml "$scratch"/workstation.state.toml.lock
"$here/dos/install.sh" "$scratch" "$bin" || exit 1

tool=("$bin/tools/workstation" --file "$scratch/workstation.toml")
"${tool[@]}" batch 'C:\MENU.BAT' "$@"
status=$?
# Escape in the menu is how the loop ends: APPMENU /B leaves ERRORLEVEL 2,
# which MENU.BAT's IF ERRORLEVEL 1 GOTO END takes to its end. That is the
# demo ending as it should; any other ending keeps its status.
if [ "$status" -eq 2 ]; then status=0; fi
echo
echo "demo: the workstation as the menu left it:"
"${tool[@]}" show
exit "$status"
