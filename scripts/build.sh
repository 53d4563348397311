#!/usr/bin/env bash
# Configures (once) and builds the tree into build/. With CI=true warnings
# are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
if [ ! -f build/build.ninja ] || [ "${CI:-}" = "true" ]; then
  echo "build: configuring build/ (warnings as errors: $werror)"
  cmake -S . -B build -G Ninja -DAPPMGR_WERROR="$werror" >/dev/null
fi
echo "build: compiling"
cmake --build build -- -j"$(nproc)" "$@"
