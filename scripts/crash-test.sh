#!/usr/bin/env bash
# The long crash-safety run: the real lbar binary killed with SIGKILL at seeded random
# moments while it writes settings and photos, ROUNDS times (default 500), then a full
# disk and a read-only data folder. CTest runs a short form (20 rounds).
#
#   scripts/crash-test.sh [ROUNDS] [SEED] [extra lbar_crash_test options]
#
# The seed defaults to one drawn now, printed so a failing run can be repeated.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-500}
seed=${2:-$(( (RANDOM << 15) | RANDOM ))}
shift $(( $# < 2 ? $# : 2 ))
scripts/install-deps.sh
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(( $(nproc) < 5 ? $(nproc) : 5 ))}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target lbar_crash_test
echo "kill rounds: $rounds, seed $seed"
status=0
"$build/lbar_crash_test" kill --rounds "$rounds" --seed "$seed" "$@" || status=1
for mode in full-disk read-only; do
  rc=0
  "$build/lbar_crash_test" "$mode" "$@" || rc=$?
  if ((rc == 77)); then echo "$mode: skipped"; elif ((rc != 0)); then status=1; fi
done
exit $status
