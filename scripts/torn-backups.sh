#!/usr/bin/env bash
# Kills 200 saves (or as many as given) at random moments while each copies the version it
# replaces into a backup folder on another file system, and checks after every kill that each
# backup under a backup's name holds a whole version. The test suite runs 40 of them. A file
# system of its own is mounted on the backup folder where the user may (root); elsewhere the
# hard link of the backup fails by injection, which takes the same copy.
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${1:-200}
jobs=${REGISTRY_JOBS:-$(nproc)}
cmake --preset tests >/dev/null
cmake --build --preset tests -j "$jobs" --target registry_unit_tests
REGISTRY_KILLS=$kills build/tests/registry_unit_tests \
    --gtest_filter='PlantedFaultsTest.KilledSavesWithBackupsCopiedToAnotherFileSystemLeaveNoTornBackup'
