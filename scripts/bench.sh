#!/usr/bin/env bash
# Builds the benchmark in Release and runs it: loads and saves on made-up registries, their
# ratios and the grid's memory, then the window's opening time on the large registry.
# Arguments go to the benchmark program (for example --benchmark_filter=large).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target registry_bench
build-bench/bench/registry_bench "$@"
if cmake --build --preset bench -j "$jobs" --target registry_window_bench >/dev/null 2>&1; then
    echo
    QT_QPA_PLATFORM=offscreen build-bench/bench/registry_window_bench 2>/dev/null
fi
