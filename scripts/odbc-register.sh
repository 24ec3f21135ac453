#!/usr/bin/env bash
# Registers the Orbex ODBC driver and one data source in files of their own, without root:
#   scripts/odbc-register.sh DIR DSN DATABASE_FILE [DRIVER_LIBRARY]
# writes DIR/odbcinst.ini (driver "Orbex") and DIR/odbc.ini (DSN on DATABASE_FILE) and prints
# the two variables that point unixODBC at them:
#   eval "$(scripts/odbc-register.sh build/odbc ORBEXDEMO ~/plant.orbex)"
#   isql -v ORBEXDEMO DEMO x
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 DIR DSN DATABASE_FILE [DRIVER_LIBRARY]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; dsn="$2"; database="$3"
driver="${4:-$root/build/lib/liborbexodbc.so}"
case "$dsn" in *[][=\;]*|"") echo "$0: invalid data source name: $dsn" >&2; exit 2 ;; esac
[ -f "$driver" ] || { echo "$0: driver library not found: $driver (build it first)" >&2; exit 1; }
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
database="$(cd "$(dirname "$database")" && pwd)/$(basename "$database")"
printf '[Orbex]\nDescription=Orbex embedded server\nDriver=%s\n' "$driver" > "$dir/odbcinst.ini"
printf '[%s]\nDescription=Orbex database %s\nDriver=Orbex\nDatabase=%s\n' \
  "$dsn" "$(basename "$database")" "$database" > "$dir/odbc.ini"
printf 'export ODBCSYSINI=%q ODBCINI=%q\n' "$dir" "$dir/odbc.ini"
