#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $BUILD_DIR). With SANITIZE set (for example
# SANITIZE=address,undefined) the tree is built with those sanitizers and without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir="${BUILD_DIR:-build}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"
extra=()
if [ -n "${SANITIZE:-}" ]; then
  # GCC's and clang's -fsanitize=undefined leave out float-to-integer overflow (an out-of-range
  # double cast to int64 is undefined behaviour all the same): the sanitized tree checks it too.
  case ",$SANITIZE," in
    *,undefined,*) SANITIZE="$SANITIZE,float-cast-overflow" ;;
  esac
  # -O1 and line tables only: half the compile time of the release flags, and the reports
  # still name files and lines.
  build_type="${BUILD_TYPE:-None}"
  flags="-O1 -g1 -fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all"
  extra+=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=${SANITIZE}"
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=${SANITIZE}" -DTESSARUNE_BENCH=OFF)
fi
# WERROR=ON (the test command's normal tree) makes a warning in project code fail the build.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" -DTESSARUNE_WERROR="${WERROR:-OFF}" "${extra[@]}" >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" "$@"
