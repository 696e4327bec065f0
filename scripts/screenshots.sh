#!/usr/bin/env bash
# Draws each test window of the desktop off screen and saves it as a PNG in
# build/screenshots/, for a person to look at. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTARA_SANITIZE=ON -DVAULTARA_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target ui_qt_tests
mkdir -p build/screenshots
QT_QPA_PLATFORM=offscreen VAULTARA_SCREENSHOTS="$PWD/build/screenshots" \
  "$build/tests/ui_qt/ui_qt_tests" --gtest_filter='ScreenshotsTest.*' >/dev/null
ls build/screenshots/*.png
