#!/usr/bin/env bash
# Installs what is missing, builds the Debug tree with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), and runs the whole test suite there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh asan
ctest --test-dir build-asan --output-on-failure -j2
