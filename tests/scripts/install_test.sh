#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts every program, page, document
# and the demo in place, the installed programs run from PATH, the installed
# demo is never written, and the Debian package holds the same files with
# dependencies that cover every shared library the programs need.
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/appmenu bin/appadmin bin/workstation bin/appdb bin/appmanager-demo \
         share/man/man1/appmenu.1 share/man/man1/appadmin.1 share/man/man1/workstation.1 \
         share/man/man1/appdb.1 share/man/man5/workstation.toml.5 \
         share/doc/appmanager/README.md share/doc/appmanager/CHANGELOG.md \
         share/doc/appmanager/workstation.md \
         share/appmanager/demo/workstation.toml share/appmanager/dosprogs/VIEW.COM; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
if find "$prefix/share/appmanager/demo" -name '*.state.toml*' | grep -q .; then
  fail "a state file of a demo run is installed"
fi

# From PATH, in a folder of their own, with nothing of the build around.
export PATH="$prefix/bin:$PATH"
cd "$scratch"
version="$(grep -o '"[0-9.]*"' "$build/generated/appmgr_version.h" | tr -d '"')"
for program in workstation appdb; do
  out="$("$program" --version)" || fail "$program --version failed"
  grep -qF "$version" <<<"$out" || fail "$program --version says '$out', not $version"
done
workstation --help >/dev/null || fail "workstation --help failed"

# The installed demo runs from a per-user copy and leaves the installed
# files as they were.
chmod -R a-w "$prefix/share/appmanager/demo"
before="$(cd "$prefix/share/appmanager/demo" && find . -type f -exec md5sum {} + | sort)"
# Escape in the menu ends the loop (MENU.BAT's IF ERRORLEVEL 1 sees
# appmenu's 2), which the demo reports as a good end.
demo_status=0
HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" WORKSTATION_HEADLESS=1 \
  WORKSTATION_KEYS='{Esc}' appmanager-demo </dev/null >"$scratch/demo.out" 2>&1 || demo_status=$?
copy="$scratch/state/appmanager/demo"
[ -f "$copy/workstation.toml" ] || { cat "$scratch/demo.out"; fail "appmanager-demo made no per-user copy"; }
[ "$demo_status" -eq 0 ] || { cat "$scratch/demo.out"; fail "the demo's menu loop ended with $demo_status, not 0"; }
grep -q 'The menu has ended' "$scratch/demo.out" || { cat "$scratch/demo.out"; fail "the menu loop did not run"; }
[ -f "$copy/discs/encyc94/ENCYC/ENCYC.COM" ] || fail "the demo's DOS program is not on the copy's disc"
after="$(cd "$prefix/share/appmanager/demo" && find . -type f -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || fail "the installed demo was written"
chmod -R u+w "$prefix/share/appmanager/demo"

# The package.
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null) ||
  fail "cpack failed"
deb="$(ls "$scratch"/pkg/*.deb)"
contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/appmenu ./usr/bin/appadmin ./usr/bin/workstation ./usr/bin/appdb \
         ./usr/share/man/man1/appmenu.1 ./usr/share/man/man5/workstation.toml.5 \
         ./usr/share/appmanager/demo/workstation.toml; do
  grep -qF " $f" <<<"$contents" || fail "the package does not hold $f"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libc6' <<<"$depends" || fail "Depends ($depends) does not name libc6"
# Every library a program needs belongs to a package the package depends on.
for program in appmenu appadmin workstation appdb; do
  for lib in $(ldd "$prefix/bin/$program" | awk '/=> \//{print $3}'); do
    # dpkg knows a file by the path its package gave, /lib or /usr/lib.
    real="$(readlink -f "$lib")"
    owner=""
    for candidate in "$lib" "$real" "${real#/usr}" "/usr${real}" "${lib#/usr}" "/usr${lib}"; do
      [ -n "$owner" ] || owner="$( (dpkg -S "$candidate" 2>/dev/null || true) | head -1 | cut -d: -f1)"
    done
    [ -n "$owner" ] || fail "no package holds $lib, which $program needs"
    grep -qw "$owner" <<<"$depends" || fail "$program needs $lib of $owner, which Depends ($depends) lacks"
  done
done
# The CPU emulator is loaded when a program first runs x86 code, so ldd
# does not show it; its package must be named all the same.
grep -q 'libunicorn' <<<"$depends" || fail "Depends ($depends) does not name the CPU emulator"
echo "install and package: fine ($deb)"
