#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite twice: on the release
# build and under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh release
ctest --test-dir build --output-on-failure -j2
scripts/build.sh asan
ctest --test-dir build-asan --output-on-failure -j2
