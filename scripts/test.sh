#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (core, umockdev and widget tests). Extra arguments go
# to cmake's configure step (CI: -DCMAKE_BUILD_TYPE=Release -DKESTROVA_WERROR=ON). TEST_JOBS: tests run side
# by side (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"${TEST_JOBS:-$(nproc)}"
