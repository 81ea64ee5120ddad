#!/bin/sh
# Times the whole `kestrova-cli send` process: one 32 MB mono WAV file to the emulated A5000 with no
# pause between packets, RUNS times (default 5). Usage: bench/cli_send_time.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-5}
cli="$build/src/cli/kestrova-cli"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir/big.wav" <<'PY'
import struct, sys
data = bytes(range(256)) * (32 * 1024 * 1024 // 256)
fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
export XDG_CONFIG_HOME="$dir/config"
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s.%N)
    "$cli" send "$dir/big.wav" --emulate A5000 --packet-pause 0 >/dev/null
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ s = $2 - $1; printf "run: %.3f s, %.1f MB/s\n", s, 32 / s }'
    i=$((i + 1))
done
