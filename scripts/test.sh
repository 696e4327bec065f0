#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds everything
# again optimised, as people run it (build/release: the programs, the tests
# and the benchmarks), and runs every test once more there. A fault that
# only the optimiser shows (a store it may drop, a read it may reorder)
# fails here as it would for a person. The kill loop's and the crash and
# power-loss sweeps' samples are tests of the suite, so both builds run them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)

echo "== The sanitizer build (build/test): ASan and UBSan"
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAULTARA_SANITIZE=ON -DVAULTARA_TESTS=ON
cmake --build "$build" -j "$jobs"
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
)
# A short sample of the team test on GlusterFS mounts; it skips with a line
# saying why where the machine cannot mount them.
scripts/team-test.sh --sample

echo "== The optimised build (build/release), as scripts/run.sh and packagers build it"
release=build/release
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAULTARA_TESTS=ON -DVAULTARA_BENCH=ON >/dev/null
cmake --build "$release" -j "$jobs"
ctest --test-dir "$release" --output-on-failure -j "$jobs" --timeout 600
echo "== Both suites passed: the sanitizer build and the optimised build"
