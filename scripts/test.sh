#!/usr/bin/env bash
# Sets everything up, then runs every suite: types, unit and view tests,
# host tests, a short run of the fuzz targets, and the end-to-end tests of the real binary under Xvfb.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
"$ROOT/scripts/setup.sh"

echo "== typecheck"
npx tsc -p tsconfig.json --noEmit

echo "== unit and view tests"
npx vitest run

echo "== host tests"
ctest --test-dir build --output-on-failure -j2

# Replays every fuzz target's corpus (the crashes found so far among it) and
# fuzzes each a few seconds.
echo "== fuzz smoke"
"$ROOT/scripts/fuzz.sh" --smoke

if compgen -G "e2e/*.e2e.ts" >/dev/null; then
  echo "== end-to-end tests"
  "$ROOT/scripts/with-display.sh" npx vitest run -c vitest.e2e.config.ts
fi
