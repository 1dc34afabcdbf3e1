#!/usr/bin/env bash
# Configures and builds Ledgerine into ./build (or $LEDGERINE_BUILD_DIR). Extra arguments are
# handed to the configure step (e.g. -DLEDGERINE_WERROR=ON). The number of parallel jobs is
# CMAKE_BUILD_PARALLEL_LEVEL when set, otherwise Ninja's own choice.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LEDGERINE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    cmake --build "$build_dir" --parallel "$CMAKE_BUILD_PARALLEL_LEVEL"
else
    cmake --build "$build_dir"
fi
