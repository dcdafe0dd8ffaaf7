#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Veltrix.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 linux-libc-dev
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev libxres-dev libfontconfig-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb openbox xdotool x11-utils x11-xserver-utils wmctrl imagemagick xclip
  locales fonts-urw-base35 fonts-dejavu-core
  # the dead-drive and full-disk runs mount a FUSE file system and a tmpfs
  util-linux
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
