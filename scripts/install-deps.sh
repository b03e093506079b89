#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present,
# so a second run does nothing and touches no network.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libepoxy-dev libglu1-mesa-dev libgl1-mesa-dri
  libdevil-dev libopenal-dev libvorbis-dev libpugixml-dev libimgui-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev xvfb xauth libxtst-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
