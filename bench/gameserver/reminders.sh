#!/usr/bin/env bash
# Time per reminder claim against the number of devices, for one or more builds side by side:
#   bench/gameserver/reminders.sh BUILD_DIR [OTHER_BUILD_DIR ...]
# Runs reminders_bench (SQLite by default; DB=postgres under scripts/with-postgres.sh) for every
# size in SIZES, the builds taking turns, RUNS (3) times, on the cores in CPUS (taskset list; empty
# for none), and prints every run's time per claim and the median per build and size.
set -euo pipefail
sizes="${SIZES:-25000 100000 400000 1000000}"
runs="${RUNS:-3}"
cpus="${CPUS-}"
db="sqlite"
if [ "${DB:-sqlite}" = postgres ]; then db="${TESSARUNE_TEST_PG_URL:?run under scripts/with-postgres.sh}"; fi
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
out="$(mktemp -d /tmp/tessarune-reminders-XXXXXX)"
trap 'rm -rf "$out"' EXIT
echo "cores: ${cpus:-not pinned}; database: ${DB:-sqlite}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  for size in $sizes; do
    n=0
    for build in "$@"; do
      n=$((n + 1))
      bench="$(find "$build" -name reminders_bench -type f -perm -u+x | head -1)"
      us="$("${pin[@]}" "$bench" "$db" "$size" 2>/dev/null | awk '/planning per claim/ {print $4}')"
      echo "$us" >>"$out/$n-$size"
      printf 'run %d  %8d devices  build %d (%s): %s us per claim\n' "$run" "$size" "$n" "$build" "$us"
    done
  done
done
echo "median us per claim (load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%10s' devices
for n in $(seq $#); do printf '  %10s' "build $n"; done
echo
for size in $sizes; do
  printf '%10d' "$size"
  for n in $(seq $#); do printf '  %10s' "$(sort -g "$out/$n-$size" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')"; done
  echo
done
