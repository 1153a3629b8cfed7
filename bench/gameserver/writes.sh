#!/usr/bin/env bash
# Completions (writes) per second against SQLite writing the same rows itself, in one run:
#   bench/gameserver/writes.sh BUILD_DIR [sqlite|postgres] [OTHER_BUILD_DIR ...]
# For each build, in turn: a fresh database, first downloads for DURATION seconds (the starts),
# then one completion per device that downloaded, with wrk -t4 -c64 (CONNECTIONS). On SQLite,
# sqlite_batch (in the first build) writes the same rows in transactions of 64, with
# synchronous=FULL as the server commits (the counters bumped for every row, and once a transaction
# as the server's writer now does), and with NORMAL, on the server's cores. The builds and
# sqlite_batch take turns RUNS (3) times; the medians close the report. PostgreSQL: run under
# scripts/with-postgres.sh with TESSARUNE_PG_FSYNC=on; each build gets a database of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
first="${1:?usage: writes.sh BUILD_DIR [sqlite|postgres] [OTHER_BUILD_DIR ...]}"
backend="${2:-sqlite}"
shift 2 || shift $#
builds=("$first" "$@")
duration="${DURATION:-10}"
connections="${CONNECTIONS:-64}"
runs="${RUNS:-3}"
bank="$root/tests/gameserver/data/bank.jsonl"
day=1784073600
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-writes
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
wrk_args=(-t4 -c"$connections" -d"${duration}s" --latency)
pinning
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# median FILE: the middle of the numbers in FILE, one a line.
median() { sort -g "$1" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
rate() { awk '/Requests\/sec:/ {print $2}' "$1"; }
p99ms() { awk '$1=="99%" {v=$2; if (v ~ /us$/) v=v/1000; else if (v ~ /ms$/) v=v+0; else if (v ~ /s$/) v=v*1000; print v}' "$1"; }
batch="$(find "$first" -name sqlite_batch -type f -perm -u+x | head -1)"
for run in $(seq "$runs"); do
  n=0
  for build in "${builds[@]}"; do
    n=$((n + 1))
    bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
    case "$backend" in
      sqlite) rm -f "$work/w$n.db"*; db="sqlite:$work/w$n.db" ;;
      postgres)
        url="${TESSARUNE_TEST_PG_URL:?run under scripts/with-postgres.sh}"
        psql -q "$url" -c "DROP DATABASE IF EXISTS writes$n" -c "CREATE DATABASE writes$n"
        db="${url%/*}/writes$n" ;;
      *) echo "backend is sqlite or postgres" >&2; exit 2 ;;
    esac
    port="$(free_port)"
    metrics_port="$(free_port)"
    # shellcheck disable=SC2086 # SERVER_ARGS holds several options
    start_server "$bin" "$port" --db "$db" --bank "$bank" --new-device-rate 0 --write-rate 0 \
      --metrics-listen "127.0.0.1:$metrics_port" ${SERVER_ARGS:-}
    word="$(todays_word)"
    echo "== run $run: $bin ($backend)"
    export DAY="$day" WORD="$word" LIMITS="$work/limits$n"
    MODE=download PREFIX=w wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/d$n.txt"
    report "first downloads (writes)" "$work/d$n.txt"
    groups_before="$(curl -s "127.0.0.1:$metrics_port/metrics" | awk '/^tessarune_writer_group_size_(sum|count)/ {printf "%s ", $2}')"
    MODE=results PREFIX=w wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/r$n.txt"
    report "completions (writes)" "$work/r$n.txt"
    groups_after="$(curl -s "127.0.0.1:$metrics_port/metrics" | awk '/^tessarune_writer_group_size_(sum|count)/ {printf "%s ", $2}')"
    # shellcheck disable=SC2086
    set -- $groups_before $groups_after
    [ $# = 4 ] && awk -v s="$(($3 - $1))" -v c="$(($4 - $2))" 'BEGIN { if (c > 0) printf "  writes per group during the completions: %.1f\n", s / c }'
    rate "$work/d$n.txt" >>"$work/downloads$n"
    rate "$work/r$n.txt" >>"$work/completions$n"
    p99ms "$work/r$n.txt" >>"$work/p99-$n"
    kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
  done
  if [ "$backend" = sqlite ] && [ -n "$batch" ]; then
    for mode in "full each" "full grouped" "normal each"; do
      # shellcheck disable=SC2086 # the mode is two arguments
      "${server_pin[@]}" "$batch" "$work" "$duration" 64 $mode | tee "$work/batch.txt"
      awk '{for (i = 1; i <= NF; ++i) if ($(i + 1) == "rows/s") print $i}' "$work/batch.txt" >>"$work/batch-${mode/ /-}"
    done
  fi
done
echo "== medians of $runs runs (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
n=0
for build in "${builds[@]}"; do
  n=$((n + 1))
  line="build $n ($build): first downloads $(median "$work/downloads$n")/s, completions $(median "$work/completions$n")/s, p99 $(median "$work/p99-$n") ms (worst $(sort -g "$work/p99-$n" | tail -1) ms)"
  if [ -f "$work/batch-full-each" ]; then
    line="$line, $(awk -v a="$(median "$work/completions$n")" -v b="$(median "$work/batch-full-each")" -v g="$(median "$work/batch-full-grouped")" 'BEGIN {printf "%.2fx of SQLite alone (%.2fx of it with the counters once a transaction)", a / b, a / g}')"
  fi
  echo "$line"
done
[ -f "$work/batch-full-each" ] && echo "SQLite alone, 64 a transaction: FULL $(median "$work/batch-full-each") rows/s (counters once a transaction: $(median "$work/batch-full-grouped")), NORMAL $(median "$work/batch-normal-each") rows/s"
exit 0
