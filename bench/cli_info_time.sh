#!/bin/sh
# Times whole processes side by side on 100,000 small WAV files (FILES, default 100000): kestrova-cli info,
# kestrova-cli info --json, and libsndfile opening and closing the same files (intake_bench
# --sndfile-open-close), each the best of three runs with its peak memory, and the ratio of info to libsndfile. The goals: info
# <= 1 s, <= 64 MiB and <= 0.5 of libsndfile; info --json <= 1.5 s, <= 128 MiB.
# Usage: bench/cli_info_time.sh [BUILD_DIR] [FILES]
set -eu
build=$(cd "${1:-build}" && pwd)
files=${2:-100000}
cli="$build/src/cli/kestrova-cli"
sndfile="$build/bench/intake_bench"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Short names, so that 100,000 of them fit on one command line; mono and stereo, every fourth with a
# smpl chunk.
python3 - "$dir" "$files" <<'PY'
import math, struct, sys
folder, count = sys.argv[1], int(sys.argv[2])
def wav(channels, smpl, note):
    frame = lambda k: struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * k / 44100))) * channels
    data = b"".join(frame(k) for k in range(400))
    fmt = struct.pack("<HHIIHH", 1, channels, 44100, 44100 * 2 * channels, 2 * channels, 16)
    body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt
    if smpl:
        chunk = struct.pack("<9I", 0, 0, 22676, note, 0, 0, 0, 0, 0)
        body += b"smpl" + struct.pack("<I", len(chunk)) + chunk
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body
made = {}
for i in range(count):
    key = (1 + i % 2, i % 4 == 0, 36 + i % 60)
    made.setdefault(key, wav(*key))
    with open("%s/%05d.wav" % (folder, i), "wb") as f:
        f.write(made[key])
PY
export XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
cd "$dir"
measure() { # name, command...: prints "name seconds KiB", the best of three runs
    name=$1
    shift
    for run in 1 2 3; do
        /usr/bin/time -f "$name %e %M" "$@" 2>&1 >/dev/null | tail -1
    done | sort -k2 -n | head -1
}
{
    measure info "$cli" info ./*.wav
    measure info-json "$cli" info --json ./*.wav
    measure libsndfile "$sndfile" --sndfile-open-close ./*.wav
} | awk -v files="$files" '
    { name[NR] = $1; s[$1] = $2; kib[$1] = $3 }
    END {
        for (i = 1; i <= NR; ++i)
            printf "%-10s %6d files  %6.2f s  %7.1f MiB\n", name[i], files, s[name[i]], kib[name[i]] / 1024
        if (s["libsndfile"] > 0)
            printf "info / libsndfile: %.2f (goal <= 0.5)\n", s["info"] / s["libsndfile"]
    }'
