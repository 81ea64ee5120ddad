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

# The batch: an emulated A3000 at 0:5 beside a disk at 0:0; the 24-bit example is converted on the way in.
rm -rf "$DUMP"
"$CLI" send --emulate "0:0=disk,0:5=A3000" --emulate-dump "$DUMP" --skip-invalid --auto-map examples

echo
echo "What the emulated sampler received ($DUMP/manifest.json):"
cat "$DUMP/manifest.json"

# The sampler's memory, in separate commands on one emulated memory that lasts between them.
MEMORY=out/emulated-memory
BACKUP=out/received
rm -rf "$MEMORY" "$BACKUP"
mkdir -p "$BACKUP"
EMU=(--emulate "0:0=disk,0:5=A3000" --emulate-memory "$MEMORY")
echo
"$CLI" send "${EMU[@]}" --skip-invalid examples >/dev/null
"$CLI" list "${EMU[@]}"
"$CLI" receive "${EMU[@]}" all -o "$BACKUP"
"$CLI" rename "${EMU[@]}" 1 "First Renamed"
"$CLI" delete "${EMU[@]}" 2
"$CLI" send "${EMU[@]}" --append examples/SineA3.wav >/dev/null
"$CLI" list "${EMU[@]}"
echo
echo "Received files ($BACKUP):"
ls -l "$BACKUP"

# The key ranges of Auto Map, set over MIDI after the transfer and read back, on an emulated A4000 whose
# MIDI port is emu:0:5; then a sample there and back by the MIDI Sample Dump Standard, with no SCSI.
echo
"$CLI" send --emulate A4000 --skip-invalid --auto-map --set-ranges --midi emu:0:5 examples | tail -n 7
MIDI_MEMORY=out/emulated-midi-memory
MIDI_BACK=out/received-by-sds
rm -rf "$MIDI_MEMORY" "$MIDI_BACK"
mkdir -p "$MIDI_BACK"
"$CLI" send --emulate A4000 --emulate-memory "$MIDI_MEMORY" --midi emu:0:5 examples/SineA3.wav
"$CLI" receive --emulate A4000 --emulate-memory "$MIDI_MEMORY" --midi emu:0:5 1 -o "$MIDI_BACK"
