#!/usr/bin/env bash
# Builds the program and opens it on the sample registry.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "The window is not built yet: the tables and their tests are, see scripts/test.sh."
exit 1
