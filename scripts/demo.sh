#!/usr/bin/env bash
# Installs what is needed, builds, and sends the example files to the emulated sampler.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
BUILD_DIR="${BUILD_DIR:-build}"
CLI="$BUILD_DIR"/src/cli/kestrova-cli
DUMP=out/emulated-sampler

# What the list would show for each file.
"$CLI" info examples/*.wav

# The batch: an emulated A3000 at 0:5 beside a disk at 0:0; the 24-bit example is left out.
rm -rf "$DUMP"
"$CLI" send --emulate "0:0=disk,0:5=A3000" --emulate-dump "$DUMP" --skip-invalid --auto-map examples

echo
echo "What the emulated sampler received ($DUMP/manifest.json):"
cat "$DUMP/manifest.json"
