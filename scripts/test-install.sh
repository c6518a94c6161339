#!/usr/bin/env bash
# Installs lbar into a temporary prefix, moves the prefix elsewhere and checks that the
# moved tree works: the tool finds its content; the example C host builds against it
# with CMake and with pkg-config, shared and static, and runs; the shared library
# exports the C API alone; no installed file names the build or the source tree.
#   scripts/test-install.sh [BUILD_DIR]   (default build; configured when it is not)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd -P)
build=$(realpath -m "${1:-build}")
jobs=${JOBS:-$(nproc)}

say() { echo "test-install: $*"; }
fail() {
  echo "test-install: FAILED: $*" >&2
  exit 1
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$jobs" --target lbar lbar_shared lbar_static >/dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lbar-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/moved"
prefix=$(realpath "$tmp/moved")
content=$prefix/share/lbar/content
say "installed into $tmp/staged, moved to $prefix"

# The tool, from elsewhere, by its path and through PATH (where argv[0] has no folder).
out=$(cd "$tmp" && "$prefix/bin/lbar" run --out "$tmp/run" --quiet) || fail "lbar run: $out"
grep -qF "ran $content/demo/scenario.json" <<<"$out" || fail "lbar run did not use the installed content: $out"
grep -qF 'ended in scene "ARGame" (quit)' <<<"$out" || fail "lbar run did not end the demo: $out"
grep -qF "no errors" <<<"$out" || fail "lbar run had errors: $out"
out=$(cd "$tmp" && PATH="$prefix/bin:$PATH" lbar check) || fail "lbar check: $out"
grep -qF "$content/demo/scenario.json: no problems" <<<"$out" || fail "lbar check through PATH: $out"
say "bin/lbar runs the demo from the moved content"

# The library's exports.
exports=$(nm -D --defined-only "$prefix/lib/liblbar.so" | awk '{print $3}')
grep -qx lbar_create <<<"$exports" || fail "liblbar.so does not export lbar_create"
others=$(grep -v '^lbar_' <<<"$exports" || true)
[ -z "$others" ] || fail "liblbar.so exports more than the C API: $(head -5 <<<"$others")"
say "liblbar.so exports $(wc -l <<<"$exports") lbar_* functions and nothing else"

# Nothing installed points back at the build: texts, and the binaries' strings and run paths.
if grep -rIlF -e "$src" -e "$build" -e "$tmp/staged" "$prefix"; then
  fail "the installed files above name the source, build or staging folder"
fi
for f in "$prefix/bin/lbar" "$prefix"/lib/liblbar.so.*.*; do
  if readelf -p .rodata "$f" | grep -qF -e "$src" -e "$build"; then fail "$f holds a source or build path"; fi
  if readelf -d "$f" | grep -qE 'RPATH|RUNPATH'; then fail "$f has a run path"; fi
done
say "no installed file names the source or build folder"

# The example host: the shared library finds the content beside itself; a static host
# is told where it is.
check_host() {
  local what=$1
  shift
  local log
  log=$("$@" 2>&1) || fail "$what: $log"
  grep -qx "host_c: ok" <<<"$log" || fail "$what: $log"
  say "$what: $(grep '^ended in' <<<"$log")"
}
cmake -S examples/host_c -B "$tmp/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/host" -j "$jobs" >/dev/null
check_host "CMake, lbar::lbar" "$tmp/host/host_c"
check_host "CMake, lbar::lbar_static" "$tmp/host/host_c_static" "$content"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
cflags=(-std=c99 -Wall -Wextra -Wpedantic -Werror)
read -ra shared_flags <<<"$(pkg-config --cflags --libs lbar)"
cc "${cflags[@]}" examples/host_c/main.c "${shared_flags[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir lbar)" \
  -o "$tmp/host_pc"
check_host "pkg-config, shared" "$tmp/host_pc"
# The archive in place of -llbar (which the linker would take as the shared library),
# then the dependencies pkg-config --static adds.
read -ra static_flags <<<"$(pkg-config --static --cflags --libs lbar)"
cc "${cflags[@]}" examples/host_c/main.c "${static_flags[@]/#-llbar/-l:liblbar.a}" -o "$tmp/host_pc_static"
for f in "$tmp/host/host_c_static" "$tmp/host_pc_static"; do
  if readelf -d "$f" | grep -qF liblbar.so; then fail "$f needs liblbar.so"; fi
done
check_host "pkg-config, static" "$tmp/host_pc_static" "$(pkg-config --variable=contentdir lbar)"
say ok
