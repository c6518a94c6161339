#!/usr/bin/env bash
# Installs what lbar needs to build, test and benchmark, from Debian's packages.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  gcc binutils  # the install test: a C host built with cc, the library's exports read with nm
  nlohmann-json3-dev libsqlite3-dev libspng-dev zlib1g-dev libdeflate-dev libglm-dev libcli11-dev libpugixml-dev
  libstb-dev fonts-dejavu-core
  # cultures from CLDR, text shaping, bidi and line breaks, and fonts for every script
  libicu-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-noto-core fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev libproj-dev libpng-dev
  libgeographiclib-dev  # walks and distances on the WGS 84 ellipsoid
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
