#!/usr/bin/env bash
# Start-up to the first frame on screen: the game against a bare SDL2 program loading the same
# sheets, side by side in one run, on a private Xvfb tall enough for a 1242x2688 window at 96 dpi.
#   bench/startup/startup.sh [ROUNDS [SIZES]]    e.g. startup.sh 9 320x480,1242x2688
# OTHER=PATH adds a second game build (say main's) to the same run, as "other".
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
rounds=${1:-9}
sizes=${2:-320x480,1242x2688}
games=(--game "game=$build/src/app/tessarune")
if [ -n "${OTHER:-}" ]; then games+=(--game "other=$OTHER"); fi

exec 3< <(Xvfb -displayfd 4 -screen 0 1300x2800x24 -dpi 96 -nolisten tcp 4>&1 2>/dev/null)
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" "$build/bench/startup/startup_compare" --bare "$build/bench/startup/bare_startup" \
  --shim "$build/bench/startup/first_present.so" "${games[@]}" --rounds "$rounds" --sizes "$sizes"
