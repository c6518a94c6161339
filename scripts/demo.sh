#!/usr/bin/env bash
# Builds lbar and runs the built-in demo scenario; prints where the outputs are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target lbar
build/lbar run "$@"
