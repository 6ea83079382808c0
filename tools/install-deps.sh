#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev zlib1g-dev libpng-dev libjpeg-dev
  libogg-dev libvorbis-dev libfreetype-dev fonts-dejavu-core
  libopenjp2-7-dev libpixman-1-dev
  xvfb xdotool xclip imagemagick python3
  # A window manager: a window test switches full screen under one.
  openbox
  # SDL's message boxes on X11 draw with the X server's core fonts; without
  # them no box shows (the game's fatal errors and the developer's boxes).
  xfonts-base
  # xwininfo: the window tests find SDL's boxes in the X server's window tree.
  x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages and not root: run this script as root." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
