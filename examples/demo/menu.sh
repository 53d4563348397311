#!/usr/bin/env bash
# Starts appmenu on the demo workstation, as the user's menu batch file does.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
export WORKSTATION_FILE="${WORKSTATION_FILE:-$here/workstation.toml}"
exec "$top/build/workstn/utils/manager/appmenu" "$@"
