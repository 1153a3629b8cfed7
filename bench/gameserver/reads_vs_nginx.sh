#!/usr/bin/env bash
# Reads of today's puzzle against nginx serving the same bytes, each on CORES (2) cores of its own
# and the load on four others (see common.sh), at each connection count in CONNS ("64 1000"), the
# two sides taking turns ROUNDS (3) times so the machine's drift falls on both. Needs wrk and nginx.
#   bench/gameserver/reads_vs_nginx.sh BUILD_DIR
# Every load is bounded: wrk -t4 for DURATION seconds (default 10) per turn.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:?usage: reads_vs_nginx.sh BUILD_DIR}"
duration="${DURATION:-10}"
rounds="${ROUNDS:-3}"
conns="${CONNS:-64 1000}"
server_bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
bank="$root/gameserver/data/puzzle_bank.jsonl"
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-reads

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is not installed (apt-get install nginx-light)" >&2; exit 1; }
[ -x "$server_bin" ] || { echo "no tessarune-server under $build" >&2; exit 1; }
ulimit -n "$(ulimit -Hn)"

port="$(free_port)"
start_server "$server_bin" "$port" --db "sqlite:$work/bench.db" --bank "$bank"
target="/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1"
curl -s "$base$target" >"$work/answer.txt"
nport="$(free_port)"
start_nginx "$nport" "$work/answer.txt"

rate() { awk '/Requests\/sec:/ {print $2}' "$1"; }
echo "reads (zq_get_current, a started device) against nginx, answer of $(stat -c %s "$work/answer.txt") bytes"
pinning
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in $conns; do
  args=(-t4 -c"$c" -d"${duration}s" --latency)
  ratios=()
  for r in $(seq "$rounds"); do
    wrk "${args[@]}" "$base$target" >"$work/server-$c-$r.txt"
    wrk "${args[@]}" "http://127.0.0.1:$nport/answer.txt" >"$work/nginx-$c-$r.txt"
    report "c=$c round $r: tessarune-server" "$work/server-$c-$r.txt"
    report "c=$c round $r: nginx" "$work/nginx-$c-$r.txt"
    ratios+=("$(awk -v a="$(rate "$work/server-$c-$r.txt")" -v b="$(rate "$work/nginx-$c-$r.txt")" 'BEGIN {printf "%.2f", a / b}')")
  done
  echo "c=$c: reads / nginx per round: ${ratios[*]}"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
