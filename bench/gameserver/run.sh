#!/usr/bin/env bash
# Throughput of the game server against nginx serving a static answer of the same size, all on
# 127.0.0.1 with wrk. Needs wrk and nginx (apt-get install wrk nginx-light); builds nothing itself:
#   bench/gameserver/run.sh BUILD_DIR [sqlite|postgres]
# For PostgreSQL run it under scripts/with-postgres.sh (TESSARUNE_PG_FSYNC=on for real durability).
# Every load is bounded: wrk -t4 -c64 for DURATION seconds (default 10).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:?usage: run.sh BUILD_DIR [sqlite|postgres]}"
backend="${2:-sqlite}"
duration="${DURATION:-10}"
server_bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
bank="${BANK:-$root/gameserver/data/puzzle_bank.jsonl}"
[ -f "$bank" ] || bank="$root/tests/gameserver/data/bank.jsonl"
day=1784073600
wrk_args=(-t4 -c64 -d"${duration}s" --latency)
# All of wrk's devices come from one address: the per-address limits are off unless LIMITS_ON=1,
# which measures what the buckets cost (raised so that none runs dry).
limits="--new-device-rate 0 --write-rate 0 --read-rate 0 --max-connections-per-address 0"
[ "${LIMITS_ON:-0}" = 1 ] && limits="--new-device-rate 100000000 --write-rate 100000000 --read-rate 100000000 --max-connections-per-address 0"
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-bench

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
[ -x "$server_bin" ] || { echo "no tessarune-server under $build" >&2; exit 1; }

case "$backend" in
  sqlite) db="sqlite:$work/bench.db" ;;
  postgres) db="${TESSARUNE_TEST_PG_URL:?run under scripts/with-postgres.sh}" ;;
  *) echo "backend is sqlite or postgres" >&2; exit 2 ;;
esac

port="$(free_port)"
# shellcheck disable=SC2086 # $limits is two options
start_server "$server_bin" "$port" --db "$db" --bank "$bank" $limits
# Whatever puzzle the bank gives today, take its first answer.
word="$(todays_word)"
curl -s "$base/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1" >"$work/answer.txt"
size="$(stat -c %s "$work/answer.txt")"

echo "tessarune-server ($backend), answer of $size bytes; wrk ${wrk_args[*]}"
pinning

if command -v nginx >/dev/null; then
  nport="$(free_port)"
  start_nginx "$nport" "$work/answer.txt"
  wrk "${wrk_args[@]}" "http://127.0.0.1:$nport/answer.txt" >"$work/nginx.txt"
  report "nginx static file ($size bytes)" "$work/nginx.txt"
else
  echo "nginx not installed: no reference figure"
fi

# Each HTTP library alone, answering the same text.
minimal="$(find "$build" -name minimal_http -type f -perm -u+x | head -1)"
if [ -n "$minimal" ] && [ "${LIBS:-1}" = 1 ]; then
  for lib in httplib beast; do
    mport="$(free_port)"
    "${server_pin[@]}" "$minimal" "$lib" "$mport" "$work/answer.txt" >"$work/minimal-$lib.log" 2>&1 &
    mpid=$!
    sleep 0.5
    if kill -0 "$mpid" 2>/dev/null; then
      wrk "${wrk_args[@]}" "http://127.0.0.1:$mport/x" >"$work/minimal-$lib.txt"
      report "minimal $lib server, fixed answer" "$work/minimal-$lib.txt"
      kill "$mpid"; wait "$mpid" 2>/dev/null || true
    else
      echo "minimal $lib server: not built"
    fi
  done
fi

export DAY="$day" WORD="$word" LIMITS="$work/limits"
MODE=download PREFIX=a wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/download.txt"
report "first downloads (distinct devices, writes)" "$work/download.txt"
MODE=again PREFIX=a wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/again.txt"
report "zq_get_current, started devices (wrk Lua)" "$work/again.txt"
wrk "${wrk_args[@]}" "$base/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1" >"$work/again1.txt"
report "zq_get_current, one started device" "$work/again1.txt"
wrk "${wrk_args[@]}" "$base/zq_check_current.php?DEVICEID=probe&CURRENTID=$day" >"$work/check.txt"
report "zq_check_current" "$work/check.txt"
if [ -n "${nport:-}" ]; then
  # nginx once more, right after the reads, to show how steady the machine was.
  wrk "${wrk_args[@]}" "http://127.0.0.1:$nport/answer.txt" >"$work/nginx2.txt"
  report "nginx static file, again" "$work/nginx2.txt"
fi
MODE=results PREFIX=a wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/results.txt"
report "zq_get_results (distinct devices, writes)" "$work/results.txt"

stats="$(curl -s "$base/zq_get_results.php?DEVICEID=probe&CURRENTID=$day&SOLUTION=$word&VERSION=2")"
completed="$(echo "$stats" | python3 -c 'import sys,json; print(json.loads(sys.stdin.read().split("###")[1])["completed"])')"
echo "completions counted so far: $completed"

if [ "$backend" = sqlite ] && [ "${GROWTH:-1}" = 1 ]; then
  # Grow the day to a million completions (rows and counters together), then measure again.
  kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true
  sqlite3 "$work/bench.db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO starts SELECT $day, 'g' || i, $day, 'xx' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO completions SELECT $day, 'g' || i, 0, i % 600, 'XX', $day FROM n;
INSERT OR IGNORE INTO word_counts VALUES ($day, 0, 0, 0);
UPDATE word_counts SET n = n + 1000000 WHERE day_id = $day AND word_index = 0 AND shard = 0;
UPDATE day_counts SET started = started + 1000000, completed = completed + 1000000 WHERE day_id = $day AND shard = 0;
WITH RECURSIVE s(step) AS (SELECT 0 UNION ALL SELECT step + 1 FROM s WHERE step < 59)
INSERT OR IGNORE INTO step_counts SELECT $day, step, 0, 0 FROM s;
UPDATE step_counts SET n = n + 1000000 / 60 WHERE day_id = $day AND shard = 0 AND step < 60;
COMMIT;
SQL
  threads=()
  [ "${PIN:-1}" = 1 ] && threads=(--threads "$cores")
  "${server_pin[@]}" "$server_bin" serve --listen "127.0.0.1:$port" --db "$db" --bank "$bank" \
    --clock 2026-07-15T12:00:00Z "${threads[@]}" $limits >"$work/server2.log" 2>&1 &
  pids[0]=$!
  for _ in $(seq 50); do grep -q listening "$work/server2.log" && break; sleep 0.1; done
  MODE=download PREFIX=c wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/download2.txt"
  report "first downloads, day past 1,000,000" "$work/download2.txt"
  MODE=results PREFIX=c wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/results2.txt"
  report "zq_get_results, day past 1,000,000" "$work/results2.txt"
  stats="$(curl -s "$base/zq_get_results.php?DEVICEID=probe&CURRENTID=$day&SOLUTION=$word&VERSION=2")"
  echo "completions counted at the end: $(echo "$stats" | python3 -c 'import sys,json; print(json.loads(sys.stdin.read().split("###")[1])["completed"])')"
fi
