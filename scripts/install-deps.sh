#!/usr/bin/env bash
# Installs what lbar needs to build, test and benchmark, from Debian's packages.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev libspng-dev zlib1g-dev libdeflate-dev libglm-dev libcli11-dev libpugixml-dev
  libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libproj-dev libpng-dev
  godot3-server  # the benchmarks' headless peer (bench/run.sh)
  chromium       # the report page's screenshot test
  clang libclang-rt-14-dev python3  # the fuzz targets (scripts/fuzz.sh): libFuzzer, seeds made by a script
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
