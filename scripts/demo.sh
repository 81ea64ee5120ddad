#!/usr/bin/env bash
# Installs what is needed, builds, and sends the example files to the emulated sampler.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR"/src/cli/kestrova-cli info examples/*.wav
