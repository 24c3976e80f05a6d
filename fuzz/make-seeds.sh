#!/usr/bin/env bash
# Makes the generated seeds of the fuzz targets, fuzz/corpus/<target>/generated-*, again from
# the table descriptors (fuzz/make_seeds.cpp); the hand-* seeds are left as they are. Run it
# after a change of a table's columns or layout and commit what it changes: the test
# FuzzSeeds.GeneratedSeedsAreWhatTheDescriptorsMake fails until then.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset tests >/dev/null
cmake --build --preset tests -j "${REGISTRY_JOBS:-$(nproc)}" --target make_fuzz_seeds
build/tests/tools/make_fuzz_seeds --write fuzz/corpus
