#!/bin/sh
# Times whole kestrova-cli processes on an emulated memory folder of four 32 MB samples: `list` (the
# manifest is read, not the audio) and `receive` of one 32 MB sample, RUNS times each (default 5), with
# the peak memory of each process. Usage: bench/cli_memory_time.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-5}
cli="$build/src/cli/kestrova-cli"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in 1 2 3 4; do
python3 - "$dir/big$n.wav" "$n" <<'PY'
import struct, sys
n = int(sys.argv[2])
data = bytes((i * n) & 255 for i in range(256)) * (32 * 1024 * 1024 // 256)
fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
done
export XDG_CONFIG_HOME="$dir/config"
emulate="--emulate A5000 --emulate-memory $dir/memory"
# shellcheck disable=SC2086
"$cli" send "$dir"/big1.wav "$dir"/big2.wav "$dir"/big3.wav "$dir"/big4.wav $emulate --packet-pause 0 \
    >/dev/null 2>&1
mkdir -p "$dir/out"
measure() { # what, MB moved (0: none), command...
    what=$1
    mb=$2
    shift 2
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s.%N)
        /usr/bin/time -f "%M" -o "$dir/time" "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        read -r kib <"$dir/time"
        seconds=$(echo "$start $end" | awk '{ printf "%.4f", $2 - $1 }')
        echo "$what $seconds $kib $mb" | awk '{ printf "%s: %.1f ms, peak %.1f MiB", $1, $2 * 1000, $3 / 1024;
            if ($4 > 0) printf ", %.0f MB/s, peak %.2f x the sample", $4 / $2, ($3 / 1024) / ($4 / 1.048576);
            printf "\n" }'
        i=$((i + 1))
    done
}
# shellcheck disable=SC2086
measure list 0 "$cli" list $emulate
# shellcheck disable=SC2086
measure receive 33.554432 "$cli" receive 2 -o "$dir/out" --force $emulate
