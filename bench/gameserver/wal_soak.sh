#!/usr/bin/env bash
# Sustained writes on SQLite: wrk at full speed for SOAK seconds (default 600), in rounds of CHUNK
# seconds (default 30) of first downloads and then completions for those devices, reporting each
# round's write rate and the write-ahead log's size (sampled every second; the largest is kept).
#   bench/gameserver/wal_soak.sh BUILD_DIR        SOAK=120 for a shorter run
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:?usage: wal_soak.sh BUILD_DIR}"
soak="${SOAK:-600}"
chunk="${CHUNK:-30}"
server_bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
bank="$root/gameserver/data/puzzle_bank.jsonl"
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-soak
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

port="$(free_port)"
start_server "$server_bin" "$port" --db "sqlite:$work/soak.db" --bank "$bank" --new-device-rate 0 --write-rate 0 --read-rate 0
word="$(todays_word)"

( while kill -0 "$server_pid" 2>/dev/null; do
    stat -c %s "$work/soak.db-wal" 2>/dev/null || echo 0
    sleep 1
  done >"$work/wal.txt" ) &
pids+=($!)

mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
largest() { sort -n "$work/wal.txt" | tail -1; }
echo "SQLite write soak: ${soak}s in rounds of ${chunk}s of downloads then completions; wrk -t4 -c64"
export DAY=1784073600 WORD="$word"
start=$(date +%s)
round=0
while [ $(( $(date +%s) - start )) -lt "$soak" ]; do
  round=$((round + 1))
  LIMITS="$work/limits$round" MODE=download PREFIX="r$round-" wrk -t4 -c64 -d"${chunk}s" --latency \
    -s "$here/devices.lua" "$base" >"$work/d$round.txt"
  LIMITS="$work/limits$round" MODE=results PREFIX="r$round-" wrk -t4 -c64 -d"${chunk}s" --latency \
    -s "$here/devices.lua" "$base" >"$work/c$round.txt"
  printf 'after %4ss: downloads %9s/s p99 %-8s completions %9s/s p99 %-8s log now %s, largest so far %s, database %s\n' \
    $(( $(date +%s) - start )) \
    "$(awk '/Requests\/sec:/ {print $2}' "$work/d$round.txt")" "$(awk '$1=="99%" {print $2}' "$work/d$round.txt")" \
    "$(awk '/Requests\/sec:/ {print $2}' "$work/c$round.txt")" "$(awk '$1=="99%" {print $2}' "$work/c$round.txt")" \
    "$(mb "$(tail -1 "$work/wal.txt")")" "$(mb "$(largest)")" "$(mb "$(stat -c %s "$work/soak.db")")"
done
completed="$(curl -s "$base/zq_get_results.php?DEVICEID=probe&CURRENTID=$DAY&SOLUTION=$word&VERSION=2" |
  python3 -c 'import sys,json; print(json.loads(sys.stdin.read().split("###")[1])["completed"])')"
echo "completions counted: $completed; largest log seen: $(mb "$(largest)")"
grep -i "storage failure" "$work/server.log" | head -3 || true
