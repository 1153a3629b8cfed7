#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a display get a private Xvfb server;
# the PostgreSQL tests get a throw-away cluster (scripts/with-postgres.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
run_ctest() { ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"; }
if [ -x scripts/with-postgres.sh ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-postgres.sh ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
fi
