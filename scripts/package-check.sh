#!/usr/bin/env bash
# Checks the Debian packages that scripts/package.sh makes from debian/ (and makes them first):
#  1. two builds of the same tree give the same .deb files, byte for byte;
#  2. lintian, pedantic, finds no tag in the source and binary packages;
#  3. the package holds the program (stripped), desktop entry, icon, metainfo, manual pages
#     (English and Russian), copyright and changelog, the desktop entry and the metainfo pass
#     their validators, and the debug-symbols package holds the program's debug information;
#  4. both install with apt-get into a clean Debian 12 root and the program runs there.
#   bash scripts/package-check.sh                # all four
#   bash scripts/package-check.sh --no-install   # 1 to 3 only
# The clean root is made once with debootstrap (build-package/debian-root, about half a minute)
# and copied for every check, so that each install starts from a root nothing was put in.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

install_check=1
[[ "${1:-}" == "--no-install" ]] && install_check=0

build=$root/build-package
packages=$build/packages
mkdir -p "$build"  # a fresh clone has none yet, and the log goes there
make_packages() {
    bash scripts/package.sh --source >"$build/package.log" 2>&1 \
        || { cat "$build/package.log"; exit 1; }
}
echo "== build twice"
make_packages
first=$(cd "$packages" && sha256sum -- *.deb)
make_packages
second=$(cd "$packages" && sha256sum -- *.deb)
sed 's/^/  /' <<<"$second"
if [[ $first != "$second" ]]; then
    echo "two builds of the same tree gave different packages; the first:" >&2
    echo "$first" >&2
    exit 1
fi
deb=$(ls "$packages"/vehicle-registry_*.deb)
dbgsym=$(ls "$packages"/vehicle-registry-dbgsym_*.deb)
name=$(basename "$deb")

echo "== lintian --pedantic"
# Any tag fails, from errors down to pedantic ones; as root lintian also says that root is not
# recommended.
status=0
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic \
    "$packages"/*.changes >"$build/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$build/lintian.log" || echo "  no tags"
[[ $status -eq 0 ]] || { echo "lintian reported tags (exit $status)" >&2; exit 1; }

echo "== files"
app_id=org.vehicle_registry.VehicleRegistry
expected=(
    ./usr/bin/vehicle-registry
    ./usr/share/applications/$app_id.desktop
    ./usr/share/icons/hicolor/scalable/apps/vehicle-registry.svg
    ./usr/share/metainfo/$app_id.metainfo.xml
    ./usr/share/man/man1/vehicle-registry.1.gz
    ./usr/share/man/ru/man1/vehicle-registry.1.gz
    ./usr/share/doc/vehicle-registry/copyright
    ./usr/share/doc/vehicle-registry/changelog.gz
)
listing=$(dpkg -c "$deb" | awk '{print $6}')
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$listing" || { echo "missing from the package: $path" >&2; exit 1; }
    echo "  $path"
done
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$contents/usr/share/metainfo/$app_id.metainfo.xml"
file "$contents/usr/bin/vehicle-registry" | grep -q ', stripped' \
    || { echo "the program is not stripped" >&2; exit 1; }
# The debug symbols are found by the program's build ID, as gdb and debuginfod look for them.
build_id=$(readelf -n "$contents/usr/bin/vehicle-registry" | awk '/Build ID:/ {print $3}')
debug_file=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
grep -qxF "$debug_file" <<<"$(dpkg -c "$dbgsym" | awk '{print $6}')" \
    || { echo "$(basename "$dbgsym") lacks $debug_file" >&2; exit 1; }
dpkg-deb -x "$dbgsym" "$contents"
file -L "$contents/$debug_file" | grep -q 'with debug_info' \
    || { echo "$debug_file holds no debug information" >&2; exit 1; }
echo "  $(basename "$dbgsym"): $debug_file"

[[ $install_check -eq 1 ]] || exit 0

echo "== install into a clean Debian 12 root"
if [[ $(id -u) -ne 0 ]]; then
    echo "debootstrap, mount and chroot need root: run this with sudo, or with --no-install" >&2
    exit 1
fi
pristine=$build/debian-root
if [[ ! -d $pristine ]]; then
    rm -rf --one-file-system "$pristine.tmp"
    # The mirror is debootstrap's default.
    debootstrap --variant=minbase bookworm "$pristine.tmp" >"$build/debootstrap.log" 2>&1 \
        || { tail -20 "$build/debootstrap.log"; exit 1; }
    mv "$pristine.tmp" "$pristine"
fi
check=$build/debian-root-check
# Every mount under the check root, innermost first, also those a stopped run left behind.
unmount_all() {
    awk -v root="$check/" 'index($2, root) == 1 {print $2}' /proc/mounts | sort -r |
        while read -r point; do umount -l "$point" || true; done
}
remove_check_root() {
    # Never remove through a mount that is still there: /dev is the host's own.
    if grep -qF " $check/" /proc/mounts; then
        echo "still mounted under $check; left in place" >&2
        return 1
    fi
    rm -rf --one-file-system "$check"
}
trap 'unmount_all; remove_check_root; rm -rf "$contents"' EXIT
unmount_all
[[ ! -e $check ]] || remove_check_root
cp -a "$pristine" "$check"
mount -t proc proc "$check/proc"
mount --bind /dev "$check/dev"
mount --bind /dev/pts "$check/dev/pts"
cp /etc/resolv.conf "$check/etc/resolv.conf"
cp "$deb" "$dbgsym" "$check/tmp/"
in_root() { chroot "$check" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root sh -c "cd /tmp && apt-get install -y -qq ./$name ./$(basename "$dbgsym")" \
    >"$build/install.log" 2>&1 || { tail -30 "$build/install.log"; exit 1; }
echo "  installed $name, $(basename "$dbgsym")" \
    "and $(grep -c '^Setting up' "$build/install.log") packages in all"

version=$(in_root vehicle-registry --version)
echo "  vehicle-registry --version: $version"
[[ $version == "vehicle-registry $(dpkg-deb -f "$deb" Version | cut -d- -f1)" ]] \
    || { echo "unexpected version text" >&2; exit 1; }
# The window itself starts there, on the offscreen platform, and keeps running until stopped.
status=0
in_root sh -c 'mkdir -p /tmp/registry && cd /tmp/registry &&
    QT_QPA_PLATFORM=offscreen timeout 3 vehicle-registry' >"$build/window.log" 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
    echo "the window did not stay open (exit $status):" >&2
    cat "$build/window.log" >&2
    exit 1
fi
echo "  the window opened and ran until stopped"
echo "Package check passed."
