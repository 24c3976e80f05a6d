#!/usr/bin/env bash
# Makes the Debian packages from debian/ with dpkg-buildpackage, in a fresh copy of the tree, and
# puts them in build-package/packages/:
#   vehicle-registry_<version>_<arch>.deb, vehicle-registry-dbgsym_<version>_<arch>.deb (the
#   debug symbols), .buildinfo and .changes; with --source also the source package (.dsc, .tar.xz).
#   bash scripts/package.sh            # the binary packages (dpkg-buildpackage -b)
#   bash scripts/package.sh --source   # also the source package (dpkg-buildpackage -S)
# Install it with: sudo apt-get install ./build-package/packages/vehicle-registry_*_amd64.deb
# Two runs on the same tree give the same .deb files, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source_too=0
case "${1:-}" in
    "") ;;
    --source) source_too=1 ;;
    *) echo "usage: bash scripts/package.sh [--source]" >&2; exit 2 ;;
esac

bash scripts/deps.sh package
build=$root/build-package
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
work=$build/source
tree=$work/vehicle-registry-$version
out=$build/packages

# A fresh copy of the tree every time: no build of an earlier run takes part, and the
# source package holds what git would (no build folders, nothing ignored).
rm -rf "$work" "$out"
mkdir -p "$tree" "$out"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do [[ -e $path ]] && printf '%s\0' "$path"; done |
        tar --null -T - -cf - | tar -xf - -C "$tree"
else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi

# The build dependencies are debian/control's; they are installed only when some are missing.
if ! (cd "$tree" && dpkg-checkbuilddeps) 2>/dev/null; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get build-dep -y -qq --no-install-recommends "$tree"
fi

# The packages are signed by whoever publishes them (-us -uc); dpkg-buildpackage sets
# SOURCE_DATE_EPOCH from debian/changelog, and dpkg-deb clamps every file's time to it.
build_log=$out/build.log
steps=(-b)
[[ $source_too -eq 1 ]] && steps=(-S -b)
for step in "${steps[@]}"; do
    (cd "$tree" && dpkg-buildpackage -us -uc "$step") >>"$build_log" 2>&1 \
        || { tail -40 "$build_log"; echo "dpkg-buildpackage $step failed: $build_log" >&2; exit 1; }
done
find "$work" -maxdepth 1 -type f -exec mv -t "$out" {} +

shopt -s nullglob
debs=("$out"/vehicle-registry_*.deb)
dbgsym=("$out"/vehicle-registry-dbgsym_*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "expected one package, found ${#debs[@]}" >&2; exit 1; }
[[ ${#dbgsym[@]} -eq 1 ]] || { echo "no debug-symbols package was made" >&2; exit 1; }
echo "Made in $out:"
(cd "$out" && sha256sum -- *.deb *.dsc *.tar.*) | sed 's/^/  /'
