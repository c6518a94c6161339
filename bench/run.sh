#!/usr/bin/env bash
# Builds lbar in Release, runs every benchmark and writes bench/RESULTS.md: the
# machine, and each figure against its peer or floor with the ratio and its goal.
#
#   bench/run.sh                  # build into build-bench, run all, write bench/RESULTS.md
#   BUILD_DIR=b JOBS=8 bench/run.sh
#   RESULTS=/tmp/r.md bench/run.sh
#
# The Godot rows need Debian's godot3-server; it is installed with apt-get when
# missing, and when it cannot be, those rows say so and the rest still run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
jobs="${JOBS:-5}"
results="${RESULTS:-$root/bench/RESULTS.md}"
logs="$build/bench-logs"

echo "== Release build in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLBAR_BENCH=ON -DLBAR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

godot="${LBAR_GODOT:-godot3-server}"
if ! command -v "$godot" >/dev/null 2>&1 && [ -z "${LBAR_GODOT:-}" ]; then
  echo "== $godot is missing: installing Debian's godot3-server"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
  if ! { "${sudo_cmd[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq godot3-server; } >/dev/null 2>&1; then
    echo "SKIP: godot3-server could not be installed with apt-get; the Godot rows will be skipped"
  fi
fi
godot_version="not installed"
command -v "$godot" >/dev/null 2>&1 && godot_version="$godot $("$godot" --version 2>/dev/null | tail -n 1 || true)"

mkdir -p "$logs"
# Other work on the machine moves the times; the load is written beside them.
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
# The benchmarks that state a figure, in the table's order.
figure_benches=(scene_step_bench frame_step_bench render_frame_bench frame_dump_bench photo_encode_bench startup_bench)
# They run first, then the others, which only print. Start-up runs before them all: it
# waits on the disk's syncs, which the files the others write (frame dumps, photos)
# would still be flushing.
all_benches=(startup_bench)
for name in "${figure_benches[@]}"; do
  [ "$name" = startup_bench ] || all_benches+=("$name")
done
for exe in "$build"/*_bench; do
  name="$(basename "$exe")"
  [[ " ${all_benches[*]} " == *" $name "* ]] || all_benches+=("$name")
done
status=0
for name in "${all_benches[@]}"; do
  echo "== $name"
  # Nothing an earlier benchmark wrote is left for this one's syncs to flush.
  sync
  if ! "$build/$name" 2>&1 | tee "$logs/$name.txt"; then
    echo "FAILED: $name (see $logs/$name.txt)"
    status=1
  fi
done

load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

# ---- bench/RESULTS.md
field() { lscpu 2>/dev/null | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
cpu="$(field 'Model name')"
threads="$(nproc)"
cores_per_socket="$(field 'Core(s) per socket')"
sockets="$(field 'Socket(s)')"
memory="$(awk '/^MemTotal:/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
os="$(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r)"
cxx="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
compiler="$("${cxx:-c++}" --version | head -n 1)"
commit="$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
dirty=""
[ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ] && dirty=" (with uncommitted changes)"

{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') from commit $commit$dirty."
  echo
  echo "## Machine"
  echo
  echo "- CPU: $cpu; ${sockets:-1} socket(s) x ${cores_per_socket:-?} cores, $threads hardware threads"
  echo "- Memory: $memory"
  echo "- OS: $os"
  echo "- Compiler: $compiler, Release (-O3)"
  echo "- Peer: $godot_version"
  echo "- Load average (1, 5, 15 min): $load_before before the benchmarks, $load_after after"
  echo
  echo "## Figures"
  echo
  echo "Each ratio is measured in one run of its benchmark, ours beside the peer or floor on"
  echo "this machine."
  echo
  echo "| figure | ours | peer or floor | its figure | ratio | goal | met |"
  echo "|---|---|---|---|---|---|---|"
  for name in "${figure_benches[@]}"; do
    [ -f "$logs/$name.txt" ] || continue
    { grep '^RESULT|' "$logs/$name.txt" || true; } | while IFS='|' read -r _ _ figure ours peer value ratio goal met; do
      [ "$met" = "met" ] && met="met" || met="**not met**"
      echo "| $figure | $ours | $peer | $value | $ratio | $goal | $met |"
    done
    { grep '^SKIP|' "$logs/$name.txt" || true; } | while IFS='|' read -r _ _ figure why; do
      echo "| $figure | | | | skipped: $why | | |"
    done
  done
  notes="$(for name in "${figure_benches[@]}"; do cat "$logs/$name.txt" 2>/dev/null; done |
           sed -n 's/^INFO|/- /p; s/^WARNING: /- warning: /p' || true)"
  if [ -n "$notes" ]; then
    echo
    echo "$notes"
  fi
  echo
  echo "## How they are measured"
  echo
  echo "- Times are wall-clock medians of 5 repetitions (Google Benchmark). The machine may"
  echo "  be shared: compare ratios from one run, not times across runs."
  echo "- Scene frames: \`scene_step_bench\` opens the scenes as the host app does, on an engine"
  echo "  with the module's types registered, and steps them without rendering, 2,000 frames"
  echo "  a repetition. The real-time factor is simulated seconds per wall-clock second."
  echo "- Godot: \`godot3-server --path bench/godot --fixed-fps 60 -s res://step.gd\`, headless,"
  echo "  the same number of frames as ours after 60 frames of warm-up, timed on Godot's own"
  echo "  clock (start-up left out); the median of 5 runs. \`--nodes=N\` adds N nodes, each with"
  echo "  a GDScript \`_process\` doing what our per-frame component does; none is the empty scene."
  echo "- Dispatch: the engine's frame with 10,000 components against a for loop calling the"
  echo "  same update on the same components in a \`std::vector\`."
  echo "- Render: one 1080 x 2340 frame of the photo scene against memset + memcpy of its bytes."
  echo "- \`--frames\` dump: a 30-frame run of the photo scene writing every frame, less the same"
  echo "  run without, per frame; against one memcpy of the frame's bytes."
  echo "- Photo: capture of the 1080 x 1080 square and our PNG encode against libpng's default"
  echo "  encode of the captured pixels; both files are decoded and checked against the pixels."
  echo "- Start-up: the demo scenario cut to one frame, run in process as \`lbar run\` runs it,"
  echo "  with a fresh output and app data folder each time."
  echo
  echo "Full outputs: \`$(realpath --relative-to="$root" "$logs" 2>/dev/null || echo "$logs")/\`."
} >"$results"

echo "== wrote $results"
exit "$status"
