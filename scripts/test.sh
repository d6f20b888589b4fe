#!/usr/bin/env bash
# Builds and runs every test: the full build under Xvfb (native, UI and packaging tests), the native
# tests again under AddressSanitizer + UndefinedBehaviorSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)

echo "== Build and test (warnings as errors) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXAMOR_WERROR=ON
cmake --build build -j "$jobs"
# Window tests share one X server and a busy machine with the rest of the run, so they wait for the
# state they need and never for a fixed time; a test that fails once fails the run.
(cd build && xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --output-on-failure -j "$jobs")

echo "== Native tests under ASan + UBSan =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXAMOR_WERROR=ON -DVEXAMOR_SANITIZE=ON \
      -DVEXAMOR_BUILD_SHELL=OFF
cmake --build build-asan -j "$jobs"
# fontconfig keeps its font cache for the life of the process; tests/lsan.supp names it.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
    ctest --output-on-failure -j "$jobs")

echo "== Fuzzing: dispatcher, settings loading, report reading (bounded runs) =="
./scripts/fuzz.sh "${VEXAMOR_FUZZ_SECONDS:-20}"  # seconds per target

echo "All tests passed."
