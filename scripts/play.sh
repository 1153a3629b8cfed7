#!/usr/bin/env bash
# Builds the game and starts it in a window, against the embedded local game server.
# Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target tessarune
exec "${BUILD_DIR:-build}/src/app/tessarune" "$@"
