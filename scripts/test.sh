#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh -DLEDGERINE_WERROR=ON "$@"
ctest --test-dir "${LEDGERINE_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
