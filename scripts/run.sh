#!/usr/bin/env bash
# Installs what is missing, builds the programs in Release and starts the
# password manager on the desktop, handing it the arguments (a password
# file to offer at the login; "--help" for the rest). The terminal tools are
# built beside it: build/release/tools/cli/vaultara-cli and
# build/release/tools/zephyron/zephyron.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAULTARA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vaultara vaultara-cli zephyron
exec "$build/app/vaultara/vaultara" "$@"
