#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh) and the game server, then plays the browser
# build in Debian's Chromium, and in Debian's Firefox ESR through WebDriver BiDi, against the server
# on loopback (tests/web, through playwright-core, which drives the installed browsers and
# downloads none). Screenshots go to $WEB_TEST_OUT.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
need=()
for p in chromium firefox-esr nodejs npm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# A node from elsewhere (with its own npm) serves as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
  need=("${need[@]/nodejs/}"); need=("${need[@]/npm/}")
fi
need=(${need[@]+"${need[@]}"})
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${need[@]}"
fi
bash scripts/build-web.sh
# The server in a tree of its own, so that this runs beside the other test trees.
BUILD_DIR="${WEB_SERVER_BUILD_DIR:-build-web-server}" BUILD_TYPE=Release bash scripts/build.sh --target tessarune-server
(cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
export TESSARUNE_SERVER="$PWD/${WEB_SERVER_BUILD_DIR:-build-web-server}/gameserver/tessarune-server"
export WEB_SITE="$PWD/${WEB_BUILD_DIR:-build-web}/site"
export WEB_TEST_OUT="${WEB_TEST_OUT:-/tmp/tessarune-web-shots}"
mkdir -p "$WEB_TEST_OUT"
cd tests/web
node --test --test-concurrency=1 web.test.mjs
echo "screenshots in $WEB_TEST_OUT"
