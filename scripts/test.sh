#!/usr/bin/env bash
# Builds everything and runs the whole test suite (the window tests on Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset tests >/dev/null
cmake --build --preset tests -j "$jobs"
ctest --preset tests -j "$jobs"
