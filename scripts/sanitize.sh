#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs it, the window tests on Qt's offscreen platform. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh
build=$root/build-asan
# clang: with GCC's AddressSanitizer the event loop of the application test does not end after
# a handler's exception (it does in every other build).
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build"  # configured with another compiler
fi
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
# The preset sets the sanitizers' options and the offscreen platform; a test that hangs fails
# after its timeout.
ctest --preset sanitize -j "$jobs"
