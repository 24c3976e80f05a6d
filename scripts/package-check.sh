#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made (and makes it first):
#  1. lintian reports no errors (its warnings and notes are listed);
#  2. the package holds the program, desktop entry, icon, metainfo and manual page, and the
#     desktop entry and the metainfo pass their validators;
#  3. the package installs with apt-get into a clean Debian 12 root and the program runs there.
#   bash scripts/package-check.sh                # all three
#   bash scripts/package-check.sh --no-install   # 1 and 2 only
# The clean root is made once with debootstrap (build-package/debian-root, about half a minute)
# and copied for every check, so that each install starts from a root nothing was put in.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

install_check=1
[[ "${1:-}" == "--no-install" ]] && install_check=0

bash scripts/package.sh
build=$root/build-package
deb=$(ls "$build"/vehicle-registry_*.deb)
name=$(basename "$deb")

echo "== lintian $name"
# lintian fails on errors only; as root it also says that root is not recommended.
status=0
lintian --display-info --fail-on error "$deb" >"$build/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$build/lintian.log" || true
[[ $status -eq 0 ]] || { echo "lintian reported errors (exit $status)" >&2; exit 1; }

echo "== files"
app_id=org.vehicle_registry.VehicleRegistry
expected=(
    ./usr/bin/vehicle-registry
    ./usr/share/applications/$app_id.desktop
    ./usr/share/icons/hicolor/scalable/apps/vehicle-registry.svg
    ./usr/share/metainfo/$app_id.metainfo.xml
    ./usr/share/man/man1/vehicle-registry.1.gz
    ./usr/share/doc/vehicle-registry/copyright
    ./usr/share/doc/vehicle-registry/changelog.Debian.gz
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
cp "$deb" "$check/tmp/"
in_root() { chroot "$check" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root sh -c "cd /tmp && apt-get install -y -qq ./$name" >"$build/install.log" 2>&1 \
    || { tail -30 "$build/install.log"; exit 1; }
echo "  installed $name and $(grep -c '^Setting up' "$build/install.log") packages in all"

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
