#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $BUILD_DIR). With SANITIZE set (for example
# SANITIZE=address,undefined) the tree is built with those sanitizers and without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir="${BUILD_DIR:-build}"
extra=()
if [ -n "${SANITIZE:-}" ]; then
  flags="-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all"
  extra+=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=${SANITIZE}"
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=${SANITIZE}" -DTESSARUNE_BENCH=OFF)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${extra[@]}" >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" "$@"
