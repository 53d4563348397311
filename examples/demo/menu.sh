#!/usr/bin/env bash
# What the user's DOS menu batch file does, on the demo workstation:
#
#   APPMENU /B /S /T:C:\TEMP
#   IF ERRORLEVEL 1 GOTO END
#   CALL %menufile%.BAT
#
# appmenu writes the chosen application's batch file and leaves its name
# (menufile) and the application's drive (drvLetter) in the command
# interpreter's environment; the workstation tool then carries the batch
# file out as far as the simulated workstation can, so that NetWare drives
# mapped for the application get their old mappings back afterwards.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
bin="${APPMGR_BUILD_DIR:-$top/build}"
export WORKSTATION_FILE="${WORKSTATION_FILE:-$here/workstation.toml}"

"$bin/workstn/utils/manager/appmenu" /B /S '/T:C:\TEMP' "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "menu: appmenu ended with status $status; nothing to start"
  exit "$status"
fi

eval "$("$bin/tools/workstation" env --prefix DOS_ menufile drvLetter 2>/dev/null)"
if [ -z "${DOS_menufile:-}" ]; then
  echo "menu: appmenu left no batch file"
  exit 0
fi
batch_host="$("$bin/tools/workstation" hostpath "${DOS_menufile}.BAT" 2>/dev/null)"
if [ -z "$batch_host" ] || [ ! -f "$batch_host" ]; then
  echo "menu: appmenu wrote no batch file this time"
  exit 0
fi
echo "menu: running ${DOS_menufile}.BAT (drvLetter=${DOS_drvLetter:-none})"
"$bin/tools/workstation" batch "${DOS_menufile}.BAT"
status=$?
# As the DOS menu does after CALL: the batch file and the file that
# reserved its name are removed, so that a later run never repeats them.
rm -f "$batch_host" "${batch_host%.BAT}"
exit "$status"
