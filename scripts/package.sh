#!/usr/bin/env bash
# Builds the program in Release (build-package/) with Debian's hardening flags and makes the
# Debian package build-package/vehicle-registry_<version>_<arch>.deb with CPack.
#   bash scripts/package.sh           # the package
#   bash scripts/package.sh --check   # then scripts/package-check.sh on it
# Install it with: sudo apt-get install ./build-package/vehicle-registry_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh package
build=build-package
# The flags Debian builds its own packages with (fortified, stack protector, relro, bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Only what the package holds is built: not the tests, the benchmark or the fuzzers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DREGISTRY_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vehicle-registry registry_package_documents
rm -f "$build"/vehicle-registry_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/vehicle-registry_*.deb)
echo "Made $deb"

if [[ "${1:-}" == "--check" ]]; then
    exec bash scripts/package-check.sh
fi
