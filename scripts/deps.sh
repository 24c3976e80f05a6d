#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any are missing.
# Safe to run again: it installs nothing when everything is there.
#   bash scripts/deps.sh           # building and testing
#   bash scripts/deps.sh package   # also what making and checking the .deb needs
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev libabsl-dev
    libpq-dev postgresql
    zlib1g-dev  # CRC-32 of the edit journals
    qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
    qt6-tools-dev qt6-l10n-tools  # the translations: lupdate, lrelease and their CMake
    qt6-translations-l10n         # Qt's own Russian texts, for a Russian --help's headings
    clang libclang-rt-dev
    xvfb xauth x11-apps imagemagick xdotool
    poppler-utils  # pdftotext and pdftoppm: the window tests read the PDFs it prints
)
if [[ "${1:-}" == "package" ]]; then
    # dpkg-buildpackage (dpkg-dev) and debhelper build the package from debian/, whose
    # control names the rest it builds with; the others check the package and install it
    # into a clean root.
    packages+=(dpkg-dev debhelper file lintian debootstrap desktop-file-utils appstream)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
