#!/usr/bin/env bash
# Sets everything up, then starts the app with the stand-in agent
# (unless VELDRANE_CLI already names another agent).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
export VELDRANE_CLI="${VELDRANE_CLI:-node $ROOT/agent-sim/dist/index.js desktop}"
exec "$ROOT/build/bin/veldrane" "$@"
