#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) into
# build-fuzz/ and runs the database loader's target for a bounded time
# (FUZZ_SECONDS, default 60) from its seed corpus. Fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
echo "fuzz: building the fuzz targets with clang"
if [ ! -f build-fuzz/build.ninja ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DAPPMGR_FUZZ=ON -DAPPMGR_TESTS=OFF \
    -DAPPMGR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-fuzz --target db_loader_fuzz -- -j"$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/loader/* "$work/"
echo "fuzz: running the loader target for ${seconds}s"
# The program's own endings (unreadable file) leave the record being read
# behind, as a real exit does; leaks are not what this run looks for.
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/db_loader_fuzz -max_total_time="$seconds" \
  -close_fd_mask=1 -artifact_prefix="$work/" "$work" 2>&1 | tail -n 3
