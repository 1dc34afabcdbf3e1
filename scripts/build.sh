#!/usr/bin/env bash
# Configures and builds Ledgerine into ./build (or $LEDGERINE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LEDGERINE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel
