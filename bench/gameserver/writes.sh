#!/usr/bin/env bash
# Completions (writes) per second against SQLite writing the same rows itself, in one run:
#   bench/gameserver/writes.sh BUILD_DIR [sqlite|postgres] [OTHER_BUILD_DIR ...]
# For each build, in turn: a fresh database, first downloads for DURATION seconds (the starts),
# then one completion per device that downloaded, with wrk -t4 -c64 (CONNECTIONS). On SQLite, right
# after each build's completions, sqlite_batch (in the first build) writes the same rows in
# transactions of 64 on the server's cores with synchronous=FULL as the server commits, the
# counters bumped for every row ("each") and once a transaction as the server's writer does
# ("grouped"); each server turn is divided by the two batch turns next to it, so a disk that changes
# speed between turns moves both sides of a ratio alike. Once a round, SQLite alone with NORMAL
# too. The builds take turns RUNS (3) times; the report ends with every pair's ratio, the
# medians, and the first build against each other one run by run. DB_DIR puts the databases in another folder: DB_DIR=/dev/shm (tmpfs, where a sync costs
# nothing) shows the CPU's side alone. PostgreSQL: run under scripts/with-postgres.sh with
# TESSARUNE_PG_FSYNC=on; each build gets a database of its own.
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
dbs="$work"
if [ -n "${DB_DIR:-}" ]; then
  dbs="$(mktemp -d "$DB_DIR/tessarune-writes-XXXXXX")"
  trap 'rm -rf "$dbs"; cleanup' EXIT
fi
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
wrk_args=(-t4 -c"$connections" -d"${duration}s" --latency)
echo "cores: server $server_cpus, load $load_cpus$([ "${PIN:-1}" = 1 ] || echo ' (not pinned)'); databases in $(df --output=fstype "$dbs" | tail -1) ($dbs)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# median FILE: the middle of the numbers in FILE, one a line.
median() { sort -g "$1" | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
rate() { awk '/Requests\/sec:/ {print $2}' "$1"; }
p99ms() { awk '$1=="99%" {v=$2; if (v ~ /us$/) v=v/1000; else if (v ~ /ms$/) v=v+0; else if (v ~ /s$/) v=v*1000; print v}' "$1"; }
batch="$(find "$first" -name sqlite_batch -type f -perm -u+x | head -1)"
# sqlite_alone MODE...: one turn of sqlite_batch; prints its rows a second.
sqlite_alone() {
  "${server_pin[@]}" "$batch" "$dbs" "$duration" 64 "$@" 2>/dev/null | tee -a "$work/batch.log" |
    awk '{for (i = 1; i <= NF; ++i) if ($(i + 1) == "rows/s") print $i}'
}
for run in $(seq "$runs"); do
  n=0
  for build in "${builds[@]}"; do
    n=$((n + 1))
    bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
    case "$backend" in
      sqlite) rm -f "$dbs/w$n.db"*; db="sqlite:$dbs/w$n.db" ;;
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
    per_group=""
    [ $# = 4 ] && per_group="$(awk -v s="$(($3 - $1))" -v c="$(($4 - $2))" 'BEGIN { if (c > 0) printf "%.1f", s / c }')"
    [ -n "$per_group" ] && echo "  writes per group during the completions: $per_group"
    completions="$(rate "$work/r$n.txt")"
    p99="$(p99ms "$work/r$n.txt")"
    rate "$work/d$n.txt" >>"$work/downloads$n"
    echo "$completions" >>"$work/completions$n"
    echo "$p99" >>"$work/p99-$n"
    kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
    line="run $run, build $n: $completions/s (p99 $p99 ms, ${per_group:-?} a group)"
    if [ "$backend" = sqlite ] && [ -n "$batch" ]; then
      each="$(sqlite_alone full each)"
      grouped="$(sqlite_alone full grouped)"
      echo "  SQLite alone right after: $each rows/s (counters every row), $grouped (once a transaction)"
      awk -v a="$completions" -v b="$each" 'BEGIN {print a / b}' >>"$work/ratio-each$n"
      awk -v a="$completions" -v b="$grouped" 'BEGIN {print a / b}' >>"$work/ratio-grouped$n"
      echo "$each" >>"$work/batch-each"
      echo "$grouped" >>"$work/batch-grouped"
      line="$line; SQLite alone $each each, $grouped grouped; $(awk -v a="$completions" -v b="$each" -v g="$grouped" 'BEGIN {printf "%.2fx of each, %.2fx of grouped", a / b, a / g}')"
    fi
    echo "$line" >>"$work/pairs"
  done
  if [ "$backend" = sqlite ] && [ -n "$batch" ]; then
    normal="$(sqlite_alone normal each)"
    echo "  SQLite alone with synchronous=NORMAL (counters every row): $normal rows/s"
    echo "$normal" >>"$work/batch-normal"
  fi
done
echo "== every turn (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
cat "$work/pairs"
echo "== medians of $runs runs"
n=0
for build in "${builds[@]}"; do
  n=$((n + 1))
  line="build $n ($build): first downloads $(median "$work/downloads$n")/s, completions $(median "$work/completions$n")/s, p99 $(median "$work/p99-$n") ms (worst $(sort -g "$work/p99-$n" | tail -1) ms)"
  if [ -f "$work/ratio-each$n" ]; then
    line="$line, $(awk -v a="$(median "$work/ratio-each$n")" -v g="$(median "$work/ratio-grouped$n")" 'BEGIN {printf "%.2fx of SQLite alone (%.2fx of it with the counters once a transaction), medians of the pairs", a, g}')"
  fi
  echo "$line"
done
# The first build against each other one, run by run (the same minute of the same machine).
for n in $(seq 2 "${#builds[@]}"); do
  paste "$work/completions1" "$work/completions$n" | awk '{print $1 / $2}' >"$work/versus$n"
  echo "build 1 / build $n, run by run: $(awk '{printf "%.2fx ", $1}' "$work/versus$n")(median $(median "$work/versus$n" | xargs printf "%.2f")x)"
done
[ -f "$work/batch-each" ] && echo "SQLite alone, 64 a transaction: FULL $(median "$work/batch-each") rows/s (counters once a transaction: $(median "$work/batch-grouped")), NORMAL $(median "$work/batch-normal") rows/s"
exit 0
