#!/usr/bin/env bash
# Sets everything up, then runs every suite: types, unit and view tests,
# host tests, a short run of the fuzz targets, and the end-to-end tests of the real binary under Xvfb.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
# Each phase says when it starts, so a slow run shows where its time went.
phase() { printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
trap 'phase "done"' EXIT
"$ROOT/scripts/setup.sh"

phase "typecheck"
npx tsc -p tsconfig.json --noEmit

phase "unit and view tests"
npx vitest run

phase "host tests"
ctest --test-dir build --output-on-failure -j2

# Replays every fuzz target's corpus (the crashes found so far among it) and
# fuzzes each a few seconds.
phase "fuzz smoke"
"$ROOT/scripts/fuzz.sh" --smoke

if compgen -G "e2e/*.e2e.ts" >/dev/null; then
  phase "end-to-end tests"
  "$ROOT/scripts/with-display.sh" npx vitest run -c vitest.e2e.config.ts
fi
