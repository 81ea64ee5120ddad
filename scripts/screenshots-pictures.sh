#!/usr/bin/env bash
# Screenshots of the Sample Transfer page with its keymap and waveform: ten entries after Auto Map and
# with overlapping hand-set ranges, light and dark, at 100 % and 200 % scale. Pictures go to
# screenshots/scale1 and screenshots/scale2 (BUILD_DIR and OUT_DIR as for screenshots.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${OUT_DIR:-screenshots}"
SHOTS="pictures-automap pictures-automap-dark pictures-overlap pictures-overlap-dark pictures-overlap-800x600 preferences-not-found preferences-not-found-dark donate donate-dark feedback-dialog-dark resources"
OUT_DIR="$OUT/scale1" QT_SCALE_FACTOR=1 SCREEN="1366x768x24" scripts/screenshots.sh $SHOTS
OUT_DIR="$OUT/scale2" QT_SCALE_FACTOR=2 SCREEN="3840x2160x24" scripts/screenshots.sh $SHOTS
