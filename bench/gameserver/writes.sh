#!/usr/bin/env bash
# Completions (writes) per second against SQLite writing the same rows itself, in one run:
#   bench/gameserver/writes.sh BUILD_DIR [sqlite|postgres] [OTHER_BUILD_DIR ...]
# For each build, in turn: a fresh database, first downloads for DURATION seconds (the starts),
# then one completion per device that downloaded, with wrk -t4 -c64 (CONNECTIONS). On SQLite,
# sqlite_batch (in the first build) writes the same rows in transactions of 64, with
# synchronous=FULL as the server commits, and with NORMAL. PostgreSQL: run under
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
bank="$root/tests/gameserver/data/bank.jsonl"
day=1784073600
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-writes
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
wrk_args=(-t4 -c"$connections" -d"${duration}s" --latency)
n=0
for build in "${builds[@]}"; do
  n=$((n + 1))
  bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
  case "$backend" in
    sqlite) db="sqlite:$work/w$n.db" ;;
    postgres)
      url="${TESSARUNE_TEST_PG_URL:?run under scripts/with-postgres.sh}"
      psql -q "$url" -c "DROP DATABASE IF EXISTS writes$n" -c "CREATE DATABASE writes$n"
      db="${url%/*}/writes$n" ;;
    *) echo "backend is sqlite or postgres" >&2; exit 2 ;;
  esac
  port="$(free_port)"
  # shellcheck disable=SC2086 # SERVER_ARGS holds several options
  start_server "$bin" "$port" --db "$db" --bank "$bank" --new-device-rate 0 --write-rate 0 ${SERVER_ARGS:-}
  word="$(todays_word)"
  echo "== $bin ($backend)"
  export DAY="$day" WORD="$word" LIMITS="$work/limits$n"
  MODE=download PREFIX=w wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/d$n.txt"
  report "first downloads (writes)" "$work/d$n.txt"
  MODE=results PREFIX=w wrk "${wrk_args[@]}" -s "$here/devices.lua" "$base" >"$work/r$n.txt"
  report "completions (writes)" "$work/r$n.txt"
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
done
batch="$(find "$first" -name sqlite_batch -type f -perm -u+x | head -1)"
if [ "$backend" = sqlite ] && [ -n "$batch" ]; then
  "$batch" "$work" "$duration" 64 full
  "$batch" "$work" "$duration" 64 normal
fi
