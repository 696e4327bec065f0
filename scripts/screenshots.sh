#!/usr/bin/env bash
# Draws every window of the program off screen, during one session over a
# small password file (login, main window on each tab, entry form, category
# and vendor browses and forms, about box, a message box), and the window
# engine's own test windows, and saves them as PNG files in build/screenshots/
# (the engine's in build/screenshots/engine/), for a person to look at.
# Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTARA_SANITIZE=ON -DVAULTARA_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target app_windows_qt_tests ui_qt_tests
mkdir -p build/screenshots/engine
QT_QPA_PLATFORM=offscreen VAULTARA_SCREENSHOTS="$PWD/build/screenshots" \
  "$build/tests/app/windows/qt/app_windows_qt_tests" --gtest_filter='ProgramScreenshotsTest.*' >/dev/null
QT_QPA_PLATFORM=offscreen VAULTARA_SCREENSHOTS="$PWD/build/screenshots/engine" \
  "$build/tests/ui_qt/ui_qt_tests" --gtest_filter='ScreenshotsTest.*' >/dev/null
ls build/screenshots/*.png build/screenshots/engine/*.png
