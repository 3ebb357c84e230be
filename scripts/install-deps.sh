#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when they are missing
# (with the argument `fuzz`, also those of the fuzz targets).
# Runs apt-get only as root; otherwise it names what is missing and fails.
set -euo pipefail

packages=(
    build-essential cmake make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcups2-dev cups cups-client cups-bsd cups-filters poppler-utils
    fonts-dejavu-core fonts-liberation2
    xvfb openbox icewm xfwm4 mutter xdotool x11-utils
    orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core dbus-daemon dbus-bin
    valgrind
    bindfs fuse3
    qt6-svg-dev qt6-wayland weston sway
    desktop-file-utils appstream man-db
    clang-format clang-tidy
)
# `make fuzz` alone needs clang and its libFuzzer runtime: `install-deps.sh fuzz` adds them;
# `make package` needs the Debian packaging tools: `install-deps.sh package`.
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
elif [ "${1:-}" = package ]; then
    packages+=(dpkg-dev file fakeroot lintian)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
