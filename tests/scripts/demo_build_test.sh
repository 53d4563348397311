#!/usr/bin/env bash
# ./demo builds only what the demo runs: a fresh configuration's plan for
# the demo_programs target holds the programs and tools, and no test,
# benchmark or fuzz target.
set -euo pipefail
src="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake -S "$src" -B "$scratch" -G Ninja >/dev/null
plan="$(ninja -C "$scratch" -t commands demo_programs)"
for program in workstn/utils/manager/appmenu workstn/utils/manager/appadmin tools/workstation; do
  grep -q -- "-o $program\( \|$\)" <<<"$plan" || fail "the demo build does not link $program"
done
if grep -E -- '-o (tests|bench|fuzz)/' <<<"$plan" | head -3 | grep -q .; then
  grep -E -- '-o (tests|bench|fuzz)/' <<<"$plan" | head -3
  fail "the demo build builds tests, benchmarks or fuzz targets"
fi
if grep -q 'gtest\|benchmark::\|-lbenchmark\|-fsanitize' <<<"$plan"; then
  fail "the demo build links the test or benchmark libraries"
fi
echo "demo build: $(grep -c . <<<"$plan") commands, none of tests, benchmarks or fuzzing"
