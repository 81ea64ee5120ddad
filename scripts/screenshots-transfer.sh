#!/usr/bin/env bash
# Screenshots of the Sample Transfer page under Xvfb: empty, with ten files, during and after a transfer,
# and the auto-tune dialog. Pictures go to screenshots/ (BUILD_DIR and OUT_DIR as for screenshots.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/screenshots.sh transfer-empty transfer-ten-files transfer-running transfer-done transfer-autotune-dialog
