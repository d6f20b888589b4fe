#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (ASan + UBSan) and runs each for the given number of
# seconds (default 60) from its seed corpus: the command dispatcher (with a JSON dictionary and
# inputs up to 256 KiB, room for a report's arguments), loading the settings file and verify's
# reading of a report (any bytes as a PDF).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(fuzz_dispatch fuzz_settings_load fuzz_report_reading)
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXAMOR_BUILD_FUZZ=ON -DVEXAMOR_BUILD_TESTS=OFF -DVEXAMOR_BUILD_SHELL=OFF
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# target, seed corpus folder, extra options
run_target() {
    local target=$1 seeds=$2
    shift 2
    echo "== $target: $seconds s =="
    mkdir -p "$work/$target"
    cp "$seeds"/* "$work/$target/"
    # Commands write settings, logs and reports: keep them inside the scratch folder.
    # The report and chart commands load fontconfig, whose cache lives as long as the process.
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        "./build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=1 "$@" "$work/$target"
}
mkdir -p "$work/home"
run_target fuzz_dispatch fuzz/corpus -dict=fuzz/dispatch.dict -max_len=262144
run_target fuzz_settings_load fuzz/corpus-settings -max_len=65536
run_target fuzz_report_reading fuzz/corpus-report -max_len=262144
