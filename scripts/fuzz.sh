#!/usr/bin/env bash
# Builds the libFuzzer target over the command dispatcher with clang-14 (ASan + UBSan) and runs it
# for the given number of seconds (default 60) from the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXAMOR_BUILD_FUZZ=ON -DVEXAMOR_BUILD_TESTS=OFF -DVEXAMOR_BUILD_SHELL=OFF
cmake --build build-fuzz -j "$(nproc)" --target fuzz_dispatch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/home"
cp fuzz/corpus/* "$work/corpus/"
# Commands write settings and logs: keep them inside the scratch folder.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    ./build-fuzz/fuzz/fuzz_dispatch -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "$work/corpus"
