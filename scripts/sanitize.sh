#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# a clang build of its own in build-sanitize/ (warnings as errors), then
# every test. Every sanitizer report, in a test or in any program or child
# process a test starts, is written to a file of its own; the run fails on
# a failing test and on any report, and prints the reports.
#
# The same build holds the fuzz targets as libFuzzer programs (their seed
# corpora run among the tests), so that CI fuzzes from it without building
# the tree a third time: FUZZ_BUILD_DIR=build-sanitize scripts/fuzz.sh.
# Leaks are looked for as well. Storage a program still holds when it ends
# (a DOS program leaves its run's storage to the end of the process) is
# reachable and not reported; storage that nothing points to any more is.
# The CPU emulator library's own storage is left out (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SANITIZE_BUILD_DIR:-build-sanitize}"
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "sanitize: configuring $build_dir (clang, ASan and UBSan, warnings as errors)"
  CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DAPPMGR_SANITIZE=ON -DAPPMGR_FUZZ=ON \
    -DAPPMGR_WERROR=ON -DAPPMGR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
echo "sanitize: compiling"
cmake --build "$build_dir" -- -j"$(nproc)"
echo "sanitize: running the tests"
status=0
(cd "$build_dir" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
found=$(find "$reports" -type f | wc -l)
if [ "$found" -ne 0 ]; then
  echo "sanitize: $found sanitizer report(s):"
  for f in "$reports"/*; do
    echo "--- $(basename "$f")"
    head -n 40 "$f"
  done
  status=1
fi
if [ "$status" -eq 0 ]; then echo "sanitize: every test passed with no sanitizer report"; fi
exit "$status"
