#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (skips what is there).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache python3
    juce-modules-source libcurl4-openssl-dev fonts-inter
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libgl-dev libjpeg-dev libpng-dev zlib1g-dev
    googletest libgtest-dev
)
if [ "${1:-}" = "--tests" ]; then
    packages+=(lilv-utils jalv jackd2 jack-tools xvfb xauth)
fi
if [ "${1:-}" = "--bench" ]; then
    packages+=(calf-plugins)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
