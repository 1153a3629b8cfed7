#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang (-fsanitize=fuzzer,address,undefined and
# float-cast-overflow, assertions on) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each on a copy
# of its seed corpus for FUZZ_SECONDS (60) seconds; `--quick` is the test command's few seconds.
# Any crash, sanitizer report or failed property fails the run; the input is kept in
# $FUZZ_OUT (default /tmp/tessarune-fuzz) as crash-*. Names given after the options run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${FUZZ_SECONDS:-60}"
if [ "${1:-}" = "--quick" ]; then
  seconds="${FUZZ_SECONDS:-4}"
  shift
fi
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
out="${FUZZ_OUT:-/tmp/tessarune-fuzz}"
harnesses=(http_request_fuzz query_params_fuzz envelope_fuzz stored_puzzle_fuzz record_checks_fuzz store_format_fuzz)
[ $# -gt 0 ] && harnesses=("$@")

bash scripts/install-deps.sh
# No NDEBUG: the libraries' own assertions (Beast's among them) count as crashes here.
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DTESSARUNE_FUZZ=ON \
  -DTESSARUNE_TESTS=OFF -DTESSARUNE_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}" --target "${harnesses[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$out"
status=0
for name in "${harnesses[@]}"; do
  work="$(mktemp -d)"
  cp "fuzz/corpus/$name"/* "$work"/
  echo "== $name: ${seconds}s on $(ls "$work" | wc -l) seeds"
  if ! "$build_dir/fuzz/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -artifact_prefix="$out/$name-" -print_final_stats=1 "$work" >"$out/$name.log" 2>&1; then
    echo "$name failed; log in $out/$name.log, input in $out/$name-crash-*" >&2
    tail -n 30 "$out/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$out/$name.log" | tr '\n' ' '
    echo
  fi
  rm -rf "$work"
done
exit "$status"
