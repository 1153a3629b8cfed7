#!/usr/bin/env bash
# Builds the browser version and the game server, then serves both on one address with the
# server's own SQLite database ($TESSARUNE_WEB_DATA, default /tmp/tessarune-web) and prints the
# address to open. LISTEN=0.0.0.0:8080 serves other devices on the network (a phone's browser
# needs https for the service worker, except on localhost: see gameserver/deploy for nginx).
# CLOCK=2026-07-14T23:50:00Z runs the server's clock from that moment and prints the address whose
# ?clock starts the page's clock there too. BUILD=no serves what is built ($TESSARUNE_SERVER and
# $WEB_SITE name other builds), as the browser tests do.
set -euo pipefail
cd "$(dirname "$0")/.."
listen="${LISTEN:-127.0.0.1:8080}"
data="${TESSARUNE_WEB_DATA:-/tmp/tessarune-web}"
server="${TESSARUNE_SERVER:-build/gameserver/tessarune-server}"
site="${WEB_SITE:-build-web/site}"
if [ "${BUILD:-yes}" != no ]; then
  bash scripts/build-web.sh
  [ -x "$server" ] || JOBS="${JOBS:-$(nproc)}" bash scripts/build.sh --target tessarune-server
fi
clock=() query=""
if [ -n "${CLOCK:-}" ]; then
  clock=(--clock "$CLOCK")
  query="?clock=$CLOCK"
fi
mkdir -p "$data"
echo "open http://$listen/$query (Ctrl-C stops the server)"
exec "$server" serve --listen "$listen" --db "sqlite:$data/game.sqlite" --web "$site" "${clock[@]}"
