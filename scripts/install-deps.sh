#!/usr/bin/env bash
# Installs every Debian 12 package inkbounce needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang
  libsdl2-dev libsdl2-ttf-dev libbox2d-dev libopenal-dev libepoxy-dev
  nlohmann-json3-dev libstb-dev libpng-dev libsqlite3-dev libsystemd-dev fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2 xvfb xauth
  util-linux mount desktop-file-utils librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
