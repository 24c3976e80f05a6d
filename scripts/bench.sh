#!/usr/bin/env bash
# Builds the benchmark in Release and runs it: loads and saves of made-up registries of 100,000
# and 1,000,000 vehicles against the floor of the same run, the grid's memory, then the
# window's figures; each with its goal. A few minutes; --quick: 100,000 vehicles only, about a
# minute; --huge: also a registry of ten million vehicles (1.7 GB of files, made once for the
# loads and saves and once for the window), some fifteen minutes more and up to 9 GB of memory.
# Other arguments go to the registry benchmark (for example --benchmark_filter=100k).
set -euo pipefail
cd "$(dirname "$0")/.."

options=()
for argument in "$@"; do
    [[ "$argument" == --quick || "$argument" == --huge ]] && options+=("$argument")
done
quick=()
[[ " ${options[*]-} " == *" --quick "* ]] && quick=(--quick)

# The registries are made in a folder of this run, removed however the run ends, so that a
# run stopped on the way leaves no gigabytes behind.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/registry-bench-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

bash scripts/deps.sh
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target registry_bench
TMPDIR="$scratch" build-bench/bench/registry_bench "$@"
cmake --build --preset bench -j "$jobs" --target registry_database_bench
echo
build-bench/bench/registry_database_bench "${quick[@]}"
if cmake --build --preset bench -j "$jobs" --target registry_window_bench >/dev/null 2>&1; then
    echo
    TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen \
        build-bench/bench/registry_window_bench "${options[@]}" 2>/dev/null
fi
