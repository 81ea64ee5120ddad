#!/usr/bin/env bash
# Screenshots of every page and dialog of the desktop program, over the emulated bus, under Xvfb.
# Usage: scripts/screenshots.sh [NAME...]   (no names: all; "kestrova-shots" alone lists them)
# Pictures go to screenshots/ (ignored by git). More shots: add a tests/ui/shots_<name>.cpp that
# registers them (see tests/ui/Shots.h); this script takes them up unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT_DIR="${OUT_DIR:-screenshots}"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja
fi
cmake --build "$BUILD_DIR" --target kestrova-shots

mkdir -p "$OUT_DIR"
# A private settings folder, so the shots never read or write the user's own settings.
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 ${SCREEN:-1280x1024x24}" "$BUILD_DIR/tests/ui/kestrova-shots" "$OUT_DIR" "$@"
