#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on Debian 12 (apt-get: run as root
# or with sudo). Packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  qt6-translations-l10n
  libsqlite3-dev sqlite3 unixodbc-dev odbcinst unixodbc libsqliteodbc libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libqpdf-dev qpdf
  fonts-liberation2 poppler-utils python3 python3-openpyxl xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing with apt-get (needs root or sudo): ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
