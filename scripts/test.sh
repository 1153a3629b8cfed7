#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a display get a private Xvfb server;
# the PostgreSQL tests get a throw-away cluster (scripts/with-postgres.sh).
# With SANITIZE set (for example SANITIZE=address,undefined) the tree is built with those
# sanitizers into build-sanitize/ (or $BUILD_DIR) and any memory error or undefined behaviour
# fails its test; leaks count too, apart from the third-party ones in .ci/lsan.supp.
# The normal run ends with the libFuzzer harnesses (fuzz/), built with clang, a few seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash scripts/install-deps.sh
bash scripts/check-layers.sh  # no include may point up the module order
bash scripts/check-format.sh  # every C++ file in the committed style
if [ -n "${SANITIZE:-}" ]; then
  export BUILD_DIR="${BUILD_DIR:-build-sanitize}"
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
  export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
# A warning fails the normal tree; the sanitizers' instrumentation makes GCC guess at more, so the
# sanitized tree only reports them.
[ -n "${SANITIZE:-}" ] || export WERROR="${WERROR:-ON}"
bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
run_ctest() {
  if [ -x scripts/with-postgres.sh ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-postgres.sh ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
  fi
}
if [ -n "${SANITIZE:-}" ]; then
  # The GL driver is unloaded before the leak check runs, so its leaks cannot be told from ours by
  # name: the tests that open a GL window are checked for memory errors but not for leaks.
  gl_tests='^(WindowRender|WindowManager)\.|^RendererParts\..*OnGl'
  run_ctest -E "$gl_tests" "$@"
  ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" run_ctest -R "$gl_tests" "$@"
else
  run_ctest "$@"
  # The fuzz harnesses, a few seconds each on their seed corpora (scripts/fuzz.sh runs them longer).
  bash scripts/fuzz.sh --quick
fi
