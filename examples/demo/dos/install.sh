#!/usr/bin/env bash
# Puts the demo's DOS program, VIEW.COM as the build made it, onto the
# discs of a copy of the demo workstation, under the name each CD
# application's script starts it by:
#
#   install.sh DEMO_COPY [BUILD_DIR]
#
# ENCYC on ENCYC_94 (\ENCYC), PHONE on PHONE_A, MEDLINE on MEDLINE and ATLAS
# on ATLAS (\ATLAS). Each shows the first text file of the directory it
# starts in.
set -euo pipefail
demo="${1:?usage: install.sh DEMO_COPY [BUILD_DIR]}"
here="$(cd "$(dirname "$0")" && pwd)"
build="${2:-${APPMGR_BUILD_DIR:-$here/../../../build}}"
view="$build/dosprogs/VIEW.COM"
if [ ! -f "$view" ]; then
  echo "install.sh: $view is not built (cmake --build $build --target demo_programs)" >&2
  exit 1
fi
cp "$view" "$demo/discs/encyc94/ENCYC/ENCYC.COM"
cp "$view" "$demo/discs/phone_a/PHONE.COM"
cp "$view" "$demo/discs/medline/MEDLINE.COM"
cp "$view" "$demo/discs/atlas/ATLAS/ATLAS.COM"
