#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster: initdb and pg_ctl into a temporary folder
# (as the postgres user when run as root, since initdb refuses root), the connection URL exported as
# TESSARUNE_TEST_PG_URL, then the cluster stopped and removed. Exits with the command's status.
# Without PostgreSQL's programs the command runs alone and the PostgreSQL tests skip.
# TESSARUNE_PG_FSYNC=on keeps fsync on (benchmarks); tests run without it.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: scripts/with-postgres.sh COMMAND [ARGS...]" >&2
  exit 2
fi

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && bindir="$d"
done
if [ -z "$bindir" ]; then
  echo "with-postgres: PostgreSQL not installed; running without it" >&2
  exec "$@"
fi

as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "with-postgres: no postgres user; running without PostgreSQL" >&2
    exec "$@"
  fi
  as_pg=(runuser -u postgres --)
fi

dir="$(mktemp -d /tmp/tessarune-pg-XXXXXX)"
[ ${#as_pg[@]} -gt 0 ] && chown postgres "$dir"
cleanup() {
  "${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! "${as_pg[@]}" "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1; then
  echo "with-postgres: initdb failed; running without PostgreSQL" >&2
  cat "$dir/initdb.log" >&2
  "$@"
  exit $?
fi

fsync="off"
[ "${TESSARUNE_PG_FSYNC:-off}" = "on" ] && fsync="on"
started=""
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 30000))
  if "${as_pg[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=600 -c fsync=$fsync -c shared_buffers=128MB" \
    start >/dev/null 2>&1; then
    started="yes"
    break
  fi
done
if [ -z "$started" ]; then
  echo "with-postgres: the cluster did not start; running without PostgreSQL" >&2
  tail -20 "$dir/server.log" >&2 2>/dev/null
  "$@"
  exit $?
fi

export TESSARUNE_TEST_PG_URL="postgresql://postgres@127.0.0.1:$port/postgres"
"$@"
status=$?
exit $status
