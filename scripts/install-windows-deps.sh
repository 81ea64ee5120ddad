#!/usr/bin/env bash
# Installs the Debian 12 packages of the Windows cross-build: mingw-w64 (posix threads), wine to run what
# it builds, and the sources and headers it compiles for Windows (GoogleTest, CLI11, nlohmann-json).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine wine64
  googletest libcli11-dev nlohmann-json3-dev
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
