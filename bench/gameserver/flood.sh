#!/usr/bin/env bash
# One address against everyone else, on loopback: `flood.sh SERVER_BINARY [server options...]`.
#  1. connections: 127.0.0.1 opens HOLD (3000) idle connections against a server capped at
#     MAXCONN (3000), while a normal client (16 addresses from 127.0.1.1) asks for the freshness check;
#  2. reads: the normal client's p99 (PROBE_RATE, 200 a second, of yesterday's record, which is read
#     from the database) alone, then beside `wrk -t2 -c64` from 127.0.0.1 flooding the country list
#     (a database read) for SECONDS (10); FLOOD_PATH chooses another request to flood with.
# Run it with today's build and with the new one, one after the other, to compare.
set -euo pipefail
binary="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${SECONDS_EACH:-10}"
hold="${HOLD:-3000}"
maxconn="${MAXCONN:-3000}"
rate="${PROBE_RATE:-200}"
work="$(mktemp -d)"
trap 'kill "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
"$binary" serve --listen 127.0.0.1:0 --db "sqlite:$work/flood.db" --max-connections "$maxconn" "$@" >"$work/out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q listening "$work/out" && break; sleep 0.1; done
port="$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/out" | head -1)"
day=$(( $(date +%s) / 86400 * 86400 ))
check="/zq_check_current.php?DEVICEID=normal&CURRENTID=$day"
yesterday="/zq_get_yesterday.php?DEVICEID=normal"
echo "== connections: 127.0.0.1 opens $hold, the cap is $maxconn"
python3 "$here/flood_probe.py" hold "$port" "$hold" 8 &
holder=$!
sleep 3
python3 "$here/flood_probe.py" probe "$port" 20 3 "$check"
wait "$holder"
sleep 1
echo "== reads: the normal client alone"
python3 "$here/flood_probe.py" probe "$port" "$rate" "$seconds" "$yesterday"
echo "== reads: beside a flood from 127.0.0.1"
wrk -t2 -c64 -d"$((seconds + 2))s" "http://127.0.0.1:$port${FLOOD_PATH:-/zq_get_countries.php?DEVICEID=flood&CURRENTID=$day}" >"$work/wrk" 2>&1 &
flood=$!
sleep 1
python3 "$here/flood_probe.py" probe "$port" "$rate" "$seconds" "$yesterday"
wait "$flood"
grep -E "Requests/sec|Non-2xx" "$work/wrk" | sed 's/^/  flood: /'
