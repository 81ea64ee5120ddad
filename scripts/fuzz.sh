#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
BUILD_DIR=build-fuzz CC=clang CXX=clang++ scripts/build.sh -DKESTROVA_BUILD_FUZZ=ON \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_GUI=OFF -DKESTROVA_BUILD_BENCH=OFF >/dev/null
shopt -s nullglob
for f in build-fuzz/fuzz/*_fuzz; do
  corpus="build-fuzz/corpus-$(basename "$f")"
  mkdir -p "$corpus"
  echo "-- $(basename "$f")"
  # New inputs go to the build's corpus; the checked-in seeds are read as well.
  "$f" -max_total_time="$SECONDS_EACH" -max_len=65536 "$corpus" "fuzz/corpus/$(basename "$f")" 2>&1 | tail -n 3
done
