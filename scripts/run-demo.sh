#!/usr/bin/env bash
# Installs what is missing, builds, and starts the host program with the module on the
# embedded demo database (created on first use). Without a display it runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a build/bin/orbex-host "$@"
fi
exec build/bin/orbex-host "$@"
