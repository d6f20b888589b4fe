#!/usr/bin/env bash
# Builds Vexamor and starts the desktop application.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/vexamor ]; then
  exec ./build/vexamor
fi
exec ./build/vexamor-cli --help
