#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ledgerine from its build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
cd "${LEDGERINE_BUILD_DIR:-build}"
exec ./src/app/ledgerine
