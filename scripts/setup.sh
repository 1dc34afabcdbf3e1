#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing Ledgerine need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config file
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
    libfreetype-dev libisal-dev libsimdjson-dev zlib1g-dev libqpdf-dev nlohmann-json3-dev
    libharfbuzz-dev
    libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core fonts-noto-color-emoji
    xvfb xauth
)
if [ "${LEDGERINE_DEV_TOOLS:-0}" = 1 ]; then
    # fuzzing, format check, PDF checks, screenshots, package checks
    packages+=(clang clang-format libclang-rt-14-dev qpdf poppler-utils x11-apps imagemagick
        desktop-file-utils appstream strace lintian debootstrap)
fi

# A name counts as present when that package is installed or an installed package provides it
# (Debian 13's qt6-base-dev provides libqt6opengl6-dev, which is a package of its own in 12).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
    sed -n 's/^ii *//p' | sed 's/([^)]*)//g; s/,/ /g' | tr -s ' \n' ' ') "
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    [[ "$provided" == *" $p "* ]] && continue
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # sudo clears the environment, so the non-interactive front end is passed through env;
    # otherwise debconf could stop and ask questions.
    as_root=(env DEBIAN_FRONTEND=noninteractive)
    [ "$(id -u)" -ne 0 ] && as_root=(sudo "${as_root[@]}")
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
