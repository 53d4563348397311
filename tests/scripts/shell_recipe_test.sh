#!/usr/bin/env bash
# The shell recipe of docs/workstation.md, run as it stands on a copy of the
# demo workstation with the installed names on PATH: it starts the NetWare
# word processor, and afterwards the workstation's drive mappings are what
# they were before appmenu mapped drives for it.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$scratch/bin" "$scratch/home"
for p in workstn/utils/manager/appmenu tools/workstation; do ln -s "$build/$p" "$scratch/bin/"; done
cp -R "$src/examples/demo" "$scratch/home/pc"
rm -f "$scratch/home/pc/"*.state.toml*
# The recipe: the first sh block after the "From a shell script" heading.
awk '/^### From a shell script/{on=1} on&&/^```sh/{grab=1; next} grab&&/^```/{exit} grab' \
  "$src/docs/workstation.md" >"$scratch/recipe.sh"
grep -q 'workstation batch' "$scratch/recipe.sh" || fail "the recipe was not found in docs/workstation.md"

export HOME="$scratch/home" PATH="$scratch/bin:$PATH" WORKSTATION_HEADLESS=1
ws=(workstation --file "$HOME/pc/workstation.toml")
mappings() { "${ws[@]}" show --json | python3 -c \
  'import json,sys; print(sorted((m["drive"], m["path"]) for m in json.load(sys.stdin)["netware"]["mappings"]))'; }
before="$(mappings)"
# The word processor, the seventh application of the demo's pick list.
WORKSTATION_KEYS='{Down*6}{Enter}' sh "$scratch/recipe.sh" </dev/null >"$scratch/out" 2>&1 ||
  { cat "$scratch/out"; fail "the recipe failed"; }
grep -q 'the batch file is /' "$scratch/out" || { cat "$scratch/out"; fail "no batch file was named"; }
grep -q 'WP.TXT' "$scratch/out" || { cat "$scratch/out"; fail "the word processor did not list its directory"; }
batch="$(sed -n 's/^the batch file is //p' "$scratch/out")"
grep -qi '^map del' "$batch" || { cat "$batch"; fail "the application's batch file gives no mapping back"; }
after="$(mappings)"
[ "$before" = "$after" ] || fail "mappings before $before, after $after"
echo "shell recipe: fine (mappings $after before and after)"
