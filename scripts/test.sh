#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds (warnings are errors) and runs
# the whole test suite twice: under
# AddressSanitizer + UndefinedBehaviorSanitizer (Debug, build-asan/) and on the release
# build that README's first command runs (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/check-format.sh
scripts/check-layers.py
export QT_QPA_PLATFORM=offscreen
scripts/build.sh asan
ctest --test-dir build-asan --output-on-failure -j2
scripts/build.sh release
ctest --test-dir build --output-on-failure -j2
