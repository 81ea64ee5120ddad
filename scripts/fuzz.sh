#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
# FUZZ_BUILD_DIR: a clang build configured with -DKESTROVA_BUILD_FUZZ=ON already (CI's sanitizer build is
# one); without it, a build of the fuzzers alone in build-fuzz.
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  cmake --build "$FUZZ_BUILD_DIR" -j"$(nproc)" >/dev/null
else
  FUZZ_BUILD_DIR=build-fuzz
  BUILD_DIR=build-fuzz CC=clang CXX=clang++ scripts/build.sh -DKESTROVA_BUILD_FUZZ=ON \
    -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_GUI=OFF -DKESTROVA_BUILD_BENCH=OFF >/dev/null
fi
shopt -s nullglob
for f in "$FUZZ_BUILD_DIR"/fuzz/*_fuzz; do
  corpus="$FUZZ_BUILD_DIR/corpus-$(basename "$f")"
  mkdir -p "$corpus"
  echo "-- $(basename "$f")"
  # A target's own limits (fuzz/NAME.options, one option a line), e.g. a smaller allocation limit.
  extra=()
  if [ -f "fuzz/$(basename "$f").options" ]; then mapfile -t extra < "fuzz/$(basename "$f").options"; fi
  # New inputs go to the build's corpus; the checked-in seeds are read as well. Growth past the memory
  # limit is a failure, as a crash is.
  "$f" -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=1024 "${extra[@]}" \
    "$corpus" "fuzz/corpus/$(basename "$f")" 2>&1 | tail -n 3
done
