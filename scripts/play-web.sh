#!/usr/bin/env bash
# Builds the browser version and the game server, then serves both on one address with the
# server's own SQLite database ($TESSARUNE_WEB_DATA, default /tmp/tessarune-web) and prints the
# address to open. LISTEN=0.0.0.0:8080 serves other devices on the network (a phone's browser
# needs https for the service worker, except on localhost: see gameserver/deploy for nginx).
set -euo pipefail
cd "$(dirname "$0")/.."
listen="${LISTEN:-127.0.0.1:8080}"
data="${TESSARUNE_WEB_DATA:-/tmp/tessarune-web}"
bash scripts/build-web.sh
[ -x build/gameserver/tessarune-server ] || JOBS="${JOBS:-$(nproc)}" bash scripts/build.sh --target tessarune-server
mkdir -p "$data"
echo "open http://$listen/ (Ctrl-C stops the server)"
exec build/gameserver/tessarune-server serve --listen "$listen" --db "sqlite:$data/game.sqlite" --web build-web/site
