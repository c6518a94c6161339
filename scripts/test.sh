#!/usr/bin/env bash
# Builds lbar with its tests and runs them: unit tests and end-to-end scenarios run
# by the real binary, then the installed package (scripts/test-install.sh).
# --sanitize builds with AddressSanitizer and UBSan instead, and skips the package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DLBAR_SANITIZE=ON -DLBAR_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
if ((!sanitize)); then JOBS=$jobs scripts/test-install.sh "$build"; fi
