#!/usr/bin/env bash
# Installs what is missing, builds, and starts the host program with the module on the
# embedded demo database (created on first use). Without a display it runs under xvfb-run.
#   scripts/run-demo.sh [host options]          the embedded path
#   scripts/run-demo.sh --odbc [host options]   the same database through the ODBC driver:
#       driver and data source ORBEXDEMO are registered in build/odbc (nothing outside the
#       build tree changes) and the host logs in with --db "DSN=ORBEXDEMO;UID=DEMO"
set -euo pipefail
cd "$(dirname "$0")/.."
odbc=0
if [ "${1:-}" = "--odbc" ]; then
  odbc=1
  shift
fi
scripts/setup-debian.sh
scripts/build.sh release
if [ "$odbc" = 1 ]; then
  demo="${XDG_DATA_HOME:-$HOME/.local/share}/Orbex/orbex-host/demo.orbex"
  if [ ! -f "$demo" ]; then
    mkdir -p "$(dirname "$demo")"
    build/bin/orbex-db demo "$demo"
  fi
  eval "$(scripts/odbc-register.sh build/odbc ORBEXDEMO "$demo")"
  # The embedded server keeps no passwords (the file's permissions guard it): any will do.
  export ORBEX_PASSWORD="${ORBEX_PASSWORD:-demo}"
  set -- --db "DSN=ORBEXDEMO;UID=DEMO" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a build/bin/orbex-host "$@"
fi
exec build/bin/orbex-host "$@"
