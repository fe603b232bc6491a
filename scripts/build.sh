#!/usr/bin/env bash
# Builds the page, the stand-in agent and the host (build/bin/veldrane): a
# development build, which lets tests point the updater elsewhere at run time
# (scripts/package.sh makes release builds, which never do).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

npm run --silent build
cmake -S host -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DVELDRANE_UPDATER_OVERRIDES=ON >/dev/null
cmake --build build -j"$(nproc)"
