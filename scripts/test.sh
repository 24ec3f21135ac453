#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: under
# AddressSanitizer + UndefinedBehaviorSanitizer (Debug, build-asan/) and on the release
# build that README's first command runs (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh asan
ctest --test-dir build-asan --output-on-failure -j2
scripts/build.sh release
ctest --test-dir build --output-on-failure -j2
