# What the game server's load scripts share: a work folder removed on exit with every process
# they started, a free port, the server started and waited for, nginx serving one file, and
# wrk's report as one line. Sourced, after `set -euo pipefail`; needs `root` set to the tree.

# Equal cores for both sides: the server and nginx each run on CORES (2) cores of their own, and the
# load (wrk, connection_load) on the four after them, so neither side is measured with more of the
# machine than the other. PIN=0 runs everything unpinned; SERVER_CPUS, NGINX_CPUS and LOAD_CPUS
# (taskset lists) choose other cores.
cores="${CORES:-2}"
server_cpus="${SERVER_CPUS:-0-$((cores - 1))}"
nginx_cpus="${NGINX_CPUS:-$cores-$((2 * cores - 1))}"
load_cpus="${LOAD_CPUS:-$((2 * cores))-$((2 * cores + 3))}"
# Command prefixes, so that a program started in the background is the process in $! (taskset
# execs it), which the clean-up stops.
server_pin=() nginx_pin=() load_pin=()
if [ "${PIN:-1}" = 1 ]; then
  server_pin=(taskset -c "$server_cpus")
  nginx_pin=(taskset -c "$nginx_cpus")
  load_pin=(taskset -c "$load_cpus")
fi
# Every wrk of the scripts runs on the load's cores.
wrk_bin="$(type -P wrk || true)"
wrk() { "${load_pin[@]}" "$wrk_bin" "$@"; }
pinning() {
  if [ "${PIN:-1}" = 1 ]; then
    echo "cores: server $server_cpus, nginx $nginx_cpus ($cores workers), load $load_cpus"
  else
    echo "cores: not pinned"
  fi
}

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# Makes $work (under /tmp, named after PREFIX) and removes it, and every process in $pids, on exit.
make_work_dir() {
  work="$(mktemp -d "/tmp/$1-XXXXXX")"
  trap cleanup EXIT
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_server BIN PORT ARGS...: serves on 127.0.0.1:PORT with the test clock on the server's cores
# (one I/O thread per core), logs to $work/server.log, sets server_pid and base, and returns once it
# is listening.
start_server() {
  local bin="$1" port="$2"
  shift 2
  local threads=()
  [ "${PIN:-1}" = 1 ] && threads=(--threads "$cores")
  "${server_pin[@]}" "$bin" serve --listen "127.0.0.1:$port" --clock 2026-07-15T12:00:00Z "${threads[@]}" "$@" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done
  base="http://127.0.0.1:$port"
}

# The first answer of the day's puzzle, from the server at $base.
todays_word() {
  curl -s "$base/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1" | python3 -c \
    'import sys; t=sys.stdin.read(); print(__import__("json").loads(t.split("###")[1])["s1"])'
}

# start_nginx PORT FILE: nginx serving FILE as /answer.txt on 127.0.0.1:PORT, one worker per core of
# its own (four unpinned).
start_nginx() {
  local port="$1" file="$2"
  chmod 755 "$work"
  mkdir -p "$work/nginx/www"
  cp "$file" "$work/nginx/www/answer.txt"
  local workers=4
  [ "${PIN:-1}" = 1 ] && workers="$cores"
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes $workers;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
worker_rlimit_nofile 20000;
events { worker_connections 8192; }
http {
  access_log off;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  server { listen 127.0.0.1:$port; root $work/nginx/www; }
}
CONF
  "${nginx_pin[@]}" nginx -c "$work/nginx/nginx.conf" -g 'daemon off;' &
  pids+=($!)
  sleep 0.5
}

# "name rate p99 errors" from a wrk report in FILE.
report() {
  local name="$1" file="$2"
  printf '%-46s %12s req/s   p99 %-9s %s\n' "$name" "$(awk '/Requests\/sec:/ {print $2}' "$file")" \
    "$(awk '$1=="99%" {print $2}' "$file")" "$(awk '/Non-2xx|Socket errors/ {print}' "$file" | tr '\n' ' ')"
}
