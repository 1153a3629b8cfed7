#!/usr/bin/env bash
# Screenshots of every screen of a whole day (as scripts/whole-day.sh plays it) with a given game
# binary, at a screen size, headless (the software renderer) or in a window with GL forced (the
# accelerated renderer, llvmpipe under Xvfb); then, given a second folder, each compared with
# compare_screenshots. To check a drawing change against the build before it:
#   bench/ui/screens.sh OLD_GAME /tmp/old 1242x2688 accelerated
#   bench/ui/screens.sh NEW_GAME /tmp/new 1242x2688 accelerated /tmp/old
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
game=$1
out=$2
screen=${3:-540x960}
renderer=${4:-software}  # software (headless) or accelerated (a window, GL forced)
against=${5:-}
compare=${COMPARE:-$here/build/bench/ui/compare_screenshots}
game=$(realpath "$game")
cd "$here"
accelerated=""
[ "$renderer" != accelerated ] || accelerated=1
# A window gets an Xvfb of its own, big enough for the screen.
env ${accelerated:+-u DISPLAY} GAME="$game" SCREEN="$screen" ACCELERATED="$accelerated" \
  bash scripts/whole-day.sh "$out" >/dev/null
ls "$out"/*.png | wc -l | sed 's/$/ screenshots/'
[ -n "$against" ] || exit 0
status=0
for shot in "$against"/*.png; do
  name=$(basename "$shot")
  printf '%s: ' "$name"
  "$compare" "$shot" "$out/$name" || status=1
done
exit $status
