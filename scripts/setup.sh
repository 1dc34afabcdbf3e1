#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing Ledgerine need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
    libfreetype-dev libisal-dev libsimdjson-dev zlib1g-dev libqpdf-dev nlohmann-json3-dev
    libharfbuzz-dev
    libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core fonts-noto-color-emoji
    xvfb xauth
)
if [ "${LEDGERINE_DEV_TOOLS:-0}" = 1 ]; then
    # fuzzing, PDF checks and screenshots
    packages+=(clang libclang-rt-14-dev qpdf poppler-utils x11-apps imagemagick
        desktop-file-utils appstream strace)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
