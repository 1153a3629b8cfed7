#!/usr/bin/env bash
# The game server under many connections, in one run on 127.0.0.1: connection_load holds IDLE
# (default 10000) idle keep-alive connections and SLOW (1000) clients trickling a header line every
# 2 s, opens NEW (1000) new clients a second that keep their connection for KEEP (5) seconds, and
# sends PROBES (2000) normal requests a second, evenly paced over 16 kept connections. First for
# QUIET (10) seconds with nothing else, for the latencies; then, with all of it still on, wrk
# loads the server and then nginx serving the same bytes, for the read rate against nginx's.
#   bench/gameserver/connections.sh BUILD_DIR
# Every load is bounded: wrk -t4 -c64 for DURATION seconds (default 10) on each side.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:?usage: connections.sh BUILD_DIR}"
duration="${DURATION:-10}"
idle="${IDLE:-10000}"
slow="${SLOW:-1000}"
new="${NEW:-1000}"
keep="${KEEP:-5}"
probes="${PROBES:-2000}"
quiet="${QUIET:-10}"
server_bin="$(find "$build" -name tessarune-server -type f -perm -u+x | head -1)"
load_bin="$(find "$build" -name connection_load -type f -perm -u+x | head -1)"
bank="$root/gameserver/data/puzzle_bank.jsonl"
wrk_args=(-t4 -c64 -d"${duration}s" --latency)
# shellcheck source=common.sh
. "$here/common.sh"
make_work_dir tessarune-conn

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "nginx is not installed (apt-get install nginx-light)" >&2; exit 1; }
[ -x "$server_bin" ] && [ -x "$load_bin" ] || { echo "no tessarune-server or connection_load under $build" >&2; exit 1; }

# Every connection is a file on both sides: the server, the load and nginx need more than the usual
# limit. Raising the hard limit takes root; otherwise the soft limit goes as high as it may.
want=$((idle + slow + new * (keep + 2) + 1024))
ulimit -Hn "$want" 2>/dev/null || true
ulimit -n "$(( want < $(ulimit -Hn) ? want : $(ulimit -Hn) ))"
echo "open-file limit $(ulimit -n) for $idle idle, $slow slow and $new new clients a second"

rss() { awk '/VmRSS/ {print $2 / 1024 " MB"}' "/proc/$1/status"; }

port="$(free_port)"
start_server "$server_bin" "$port" --db "sqlite:$work/bench.db" --bank "$bank" \
  --max-connections-per-address 0 --read-rate 0  # every client here is 127.0.0.1
target="/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1"
curl -s "$base$target" >"$work/answer.txt"
size="$(stat -c %s "$work/answer.txt")"

nport="$(free_port)"
start_nginx "$nport" "$work/answer.txt"

echo "tessarune-server (SQLite), answer of $size bytes; wrk ${wrk_args[*]}; server RSS $(rss "$server_pid")"
pinning
wrk "${wrk_args[@]}" "$base$target" >"$work/quiet.txt"
report "reads, no other load" "$work/quiet.txt"

"${load_pin[@]}" "$load_bin" "$port" "$idle" "$slow" "$new" $((quiet + 2 * duration + 4)) "$keep" "$probes" "$quiet" \
  >"$work/load.txt" 2>&1 &
load_pid=$!
pids+=("$load_pid")
for _ in $(seq 600); do grep -q ready "$work/load.txt" && break; sleep 0.1; done
cat "$work/load.txt"
sleep "$quiet"
echo "server: $(ls "/proc/$server_pid/fd" | wc -l) open files, RSS $(rss "$server_pid")"
wrk "${wrk_args[@]}" "$base$target" >"$work/loaded.txt"
report "reads beside the connection load" "$work/loaded.txt"
wrk "${wrk_args[@]}" "http://127.0.0.1:$nport/answer.txt" >"$work/nginx.txt"
report "nginx, same bytes, beside the connection load" "$work/nginx.txt"
echo "server: $(ls "/proc/$server_pid/fd" | wc -l) open files, RSS $(rss "$server_pid")"
wait "$load_pid" || true
tail -n +2 "$work/load.txt"
python3 - "$work/loaded.txt" "$work/nginx.txt" <<'PY'
import re, sys
rate = lambda f: float(re.search(r"Requests/sec:\s+([\d.]+)", open(f).read()).group(1))
print("reads / nginx in the same run: %.2f" % (rate(sys.argv[1]) / rate(sys.argv[2])))
PY
