#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan, in build-fuzz) and runs
# them: every target when none is named, one after another (--parallel P: P at once).
#
#   scripts/fuzz.sh                          # every target, 60 s each
#   scripts/fuzz.sh png --runs 1000000       # one target, a million inputs
#   scripts/fuzz.sh --seconds 20 --runs 10000   # whichever comes first (CI's smoke run)
#
# Each target starts from its seeds (made from content/ and tests/ by
# fuzz/make_corpus.py) and keeps what it finds in build-fuzz/corpus/<target>; a
# crash, hang (over 10 s), leak or running out of memory is saved in
# build-fuzz/artifacts/<target>/ and its log is build-fuzz/logs/<target>.log.
# Replay one: build-fuzz/fuzz/fuzz_<target> build-fuzz/artifacts/<target>/crash-...
# --workers K runs each target as K processes sharing its corpus, each with a K-th of
# --runs, logs build-fuzz/logs/<target>.<k>.log; their runs are summed. --no-build
# runs the targets as they were last built (a long run goes on while the code changes).
# BUILD_DIR and JOBS change where and how it builds. Prints a line per target (runs
# reached, crashes, hangs, leaks); exits 1 when any target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
runs=""
seconds=""
parallel=1
workers=1
build_first=1
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --parallel) parallel="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --no-build) build_first=0; shift ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ -n "$runs$seconds" ] || seconds=60

[[ "$workers" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: --workers takes a count from 1" >&2; exit 2; }
build=${BUILD_DIR:-build-fuzz}
if ((build_first)); then
  scripts/install-deps.sh
  jobs=${JOBS:-$(( $(nproc) < 5 ? $(nproc) : 5 ))}
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLBAR_FUZZ=ON >/dev/null
  cmake --build "$build" -j "$jobs"
fi

all=()
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  [ "$name" = fuzz_support ] || all+=("$name")
done
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target $t (targets: ${all[*]})" >&2; exit 2; }
done

python3 fuzz/make_corpus.py "$build/seeds"
# The targets write their scratch files here: a memory file system when there is one.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/lbar-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

dict_of() {
  case "$1" in
    quest_config|saved_state) echo fuzz/dict/quest.dict ;;
    lbar_config) echo fuzz/dict/json.dict ;;
    host_messages|capi) echo fuzz/dict/session.dict ;;
    *) echo "fuzz/dict/$1.dict" ;;
  esac
}

run_one() {
  local t=$1
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  [ -d "$build/seeds/$t" ] && cp -n "$build/seeds/$t"/* "$corpus"/ 2>/dev/null || true
  local args=(-timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -n "$seconds" ] && args+=(-max_total_time="$seconds")
  # Inputs a few kilobytes long do for a JSON text (the longest seeds would slow
  # every run); a run of the module needs a few hundred bytes from the start.
  case "$t" in
    json|lbar_config|object_parameters|quest_config|saved_state) args+=(-max_len=16384) ;;
    host_messages|capi) args+=(-max_len=2048 -len_control=0) ;;
    session) args+=(-max_len=8192 -len_control=0) ;;
  esac
  local dict; dict=$(dict_of "$t")
  [ -f "$dict" ] && args+=(-dict="$dict")
  count() { ls "$artifacts" | grep -c "^$1-" || true; }
  local kinds=(crash timeout leak oom) before=()
  for k in "${kinds[@]}"; do before+=("$(count "$k")"); done
  local logs=() pids=() w
  for ((w = 1; w <= workers; w++)); do
    local wlog=$log wargs=("${args[@]}")
    ((workers == 1)) || wlog="$build/logs/$t.$w.log"
    # Each worker takes its share of the runs; the first takes what does not divide.
    [ -n "$runs" ] && wargs+=(-runs="$(( runs / workers + (w == 1 ? runs % workers : 0) ))")
    logs+=("$wlog")
    mkdir -p "$scratch/$t.$w"
    TMPDIR="$scratch/$t.$w" ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/fuzz_$t" "${wargs[@]}" "$corpus" >"$wlog" 2>&1 &
    pids+=($!)
  done
  local rc=0 p
  for p in "${pids[@]}"; do wait "$p" || rc=$?; done
  local n=0 l m
  for l in "${logs[@]}"; do
    m=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$l" | tail -1 | grep -o '[0-9]*$' || true)
    [ -n "$m" ] || m=$(grep -oE '^#[0-9]+' "$l" | tail -1 | tr -d '#' || true)
    n=$(( n + ${m:-0} ))
  done
  local found=() i total=0
  for i in "${!kinds[@]}"; do
    found+=($(( $(count "${kinds[$i]}") - before[i] )))
    total=$(( total + found[i] ))
  done
  local verdict=ok
  if ((total > 0)); then verdict=FOUND; elif ((rc != 0)); then verdict="FAILED (exit $rc)"; fi
  local where=$log
  ((workers == 1)) || where="$build/logs/$t.*.log, $workers processes"
  printf 'fuzz %-18s %s: runs %s, crashes %s, hangs %s, leaks %s, out of memory %s (%s)\n' \
    "$t" "$verdict" "$n" "${found[0]}" "${found[1]}" "${found[2]}" "${found[3]}" "$where"
  [ "$verdict" = ok ]
}

status=0
if ((parallel <= 1)); then
  for t in "${targets[@]}"; do run_one "$t" || status=1; done
else
  pids=()
  for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do wait -n || status=1; done
    run_one "$t" &
  done
  while (($(jobs -rp | wc -l) > 0)); do wait -n || status=1; done
fi
exit $status
