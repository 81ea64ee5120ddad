#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and trying Kestrova needs.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libfftw3-dev libsndfile1-dev libsgutils2-dev
  libsoxr-dev libmpg123-dev sox
  # Only the SoundFont benchmark's peer: the program reads banks itself.
  libgig-dev
  umockdev libumockdev-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libqt6svg6 libgl1-mesa-dev
  xvfb xauth imagemagick fonts-dejavu-core xdotool strace
  clang-format clang-tidy help2man lintian dpkg-dev appstream desktop-file-utils
  python3-jsonschema zsh fish
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
