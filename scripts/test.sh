#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (core, umockdev and widget tests). Extra arguments go
# to cmake's configure step (CI: -DCMAKE_BUILD_TYPE=Release -DKESTROVA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
