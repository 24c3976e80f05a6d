#!/usr/bin/env bash
# Builds the benchmark in Release and runs it: loads and saves of made-up registries of 100,000
# and 1,000,000 vehicles against the floor of the same run, the grid's memory, then the
# window's figures; each with its goal. A few minutes; --quick: 100,000 vehicles only, about a
# minute. Other arguments go to the registry benchmark (for example --benchmark_filter=100k).
set -euo pipefail
cd "$(dirname "$0")/.."

quick=()
for argument in "$@"; do
    [[ "$argument" == --quick ]] && quick=(--quick)
done

bash scripts/deps.sh
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target registry_bench
build-bench/bench/registry_bench "$@"
cmake --build --preset bench -j "$jobs" --target registry_database_bench
echo
build-bench/bench/registry_database_bench "${quick[@]}"
if cmake --build --preset bench -j "$jobs" --target registry_window_bench >/dev/null 2>&1; then
    echo
    QT_QPA_PLATFORM=offscreen build-bench/bench/registry_window_bench "${quick[@]}" 2>/dev/null
fi
