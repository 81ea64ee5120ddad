#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30).
#
#   scripts/fuzz.sh 20                       CI's short run: every target, 20 s each
#   FUZZ_JOBS=4 FUZZ_KEEP=1 scripts/fuzz.sh 1200
#                                            a long run: 20 minutes each, four at a time, and what it
#                                            found that adds coverage merged into fuzz/corpus/ (commit it)
#   FUZZ_TARGETS="sf2_open_fuzz smdi_host_fuzz" scripts/fuzz.sh 60   only these
#
# An input that crashes, leaks, runs past 30 s or takes more than FUZZ_RSS_MB (default 2048) of memory
# fails the run; libFuzzer writes it to crash-*/timeout-*/oom-* in the working folder.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
JOBS="${FUZZ_JOBS:-1}"
RSS_MB="${FUZZ_RSS_MB:-2048}"
# Leaks inside the libraries that read files (named there) are theirs, not the targets'.
export LSAN_OPTIONS="suppressions=$PWD/tests/asan/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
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
targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for t in $FUZZ_TARGETS; do targets+=("$FUZZ_BUILD_DIR/fuzz/$t"); done
else
  targets=("$FUZZ_BUILD_DIR"/fuzz/*_fuzz)
fi

# Seeds that a build with tests writes itself (sound files of every format, written by the fixtures' writer).
seeds="$FUZZ_BUILD_DIR/seeds"
mkdir -p "$seeds/audio_file_fuzz"
if [ -x "$FUZZ_BUILD_DIR/tests/convert/kestrova_audio_seeds" ]; then
  "$FUZZ_BUILD_DIR/tests/convert/kestrova_audio_seeds" "$seeds/audio_file_fuzz" 2>/dev/null || true
fi
mkdir -p "$seeds/memory_folder_fuzz"
if [ -x "$FUZZ_BUILD_DIR/tests/emulator/kestrova_memory_seeds" ]; then
  "$FUZZ_BUILD_DIR/tests/emulator/kestrova_memory_seeds" "$seeds/memory_folder_fuzz" 2>/dev/null || true
fi
if [ -x "$FUZZ_BUILD_DIR/tests/instrument/kestrova_instrument_seeds" ]; then
  "$FUZZ_BUILD_DIR/tests/instrument/kestrova_instrument_seeds" "$seeds" 2>/dev/null || true
fi

run_one() {
  local f="$1" name corpus log
  name="$(basename "$f")"
  corpus="$FUZZ_BUILD_DIR/corpus-$name"
  log="$FUZZ_BUILD_DIR/fuzz-$name.log"
  mkdir -p "$corpus" "fuzz/corpus/$name" "$seeds/$name"
  # A target's own limits (fuzz/NAME.options, one option a line), e.g. a smaller allocation limit.
  local extra=()
  if [ -f "fuzz/$name.options" ]; then mapfile -t extra <"fuzz/$name.options"; fi
  # New inputs go to the build's corpus; the checked-in and the written seeds are read as well.
  if ! "$f" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=30 -rss_limit_mb="$RSS_MB" "${extra[@]}" \
    -print_final_stats=1 "$corpus" "fuzz/corpus/$name" "$seeds/$name" >"$log" 2>&1; then
    echo "-- $name FAILED (the whole log: $log)"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -n 20
    return 1
  fi
  local runs cov
  runs=$(grep -Eo "stat::number_of_executed_units: *[0-9]+" "$log" | grep -Eo "[0-9]+$" || echo "?")
  cov=$(grep -E "DONE|INITED" "$log" | tail -n 1 | grep -Eo "cov: [0-9]+ ft: [0-9]+" || echo "cov: ?")
  echo "-- $name: $runs runs, $cov"
  if [ -n "${FUZZ_KEEP:-}" ]; then
    # Only inputs that add coverage join the checked-in corpus.
    "$f" -merge=1 -max_len=65536 -rss_limit_mb="$RSS_MB" "fuzz/corpus/$name" "$corpus" >/dev/null 2>&1 || true
  fi
}

failed=0
pids=()
for f in "${targets[@]}"; do
  if [ "$JOBS" -le 1 ]; then
    run_one "$f" || failed=1
  else
    run_one "$f" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$JOBS" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
