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
cd "$here"
data="$out/data"
rm -rf "$out" && mkdir -p "$data"
echo "gamesPlayed##4" > "$data/settings"
dayWord() { python3 "$here/scripts/day-word.py" "$1"; }  # the day's word, as the server picks it
first=$(dayWord 2026-07-14)
second=$(dayWord 2026-07-15)
keys() { for ((i = 0; i < ${#1}; i++)); do printf 'key %s\nadvance 100\n' "${1:i:1}"; done; }
script() {
  printf 'advance 500\nsettle\nadvance 300\nscreenshot %s/1-game.png\n' "$out"
  keys "$first"
  printf 'advance 300\nscreenshot %s/2-rack-full.png\nkey Return\nadvance 100\nsettle\nadvance 500\nsettle\nadvance 500\n' "$out"
  printf 'screenshot %s/3-advert.png\ntap 240 114\nadvance 300\nscreenshot %s/4-results.png\n' "$out" "$out"
  printf 'drag 135 420 135 200 400\nadvance 1000\nscreenshot %s/4b-results-half-scrolled.png\n' "$out"
  printf 'advance 3000\ntap 248 26\nadvance 500\nscreenshot %s/5-countdown.png\n' "$out"
  for ((i = 0; i < 58; i++)); do printf 'advance 10000\nsettle 300\n'; done
  printf 'screenshot %s/6-after-midnight.png\n' "$out"
  for ((i = 0; i < 4; i++)); do printf 'advance 10000\nsettle 300\n'; done
  printf 'scene\nscreenshot %s/7-new-game.png\n' "$out"
  keys "$second"
  printf 'advance 300\nkey Return\nadvance 100\nsettle\nadvance 500\nsettle\nadvance 500\ntap 240 114\nadvance 3000\n'
  printf 'drag 135 420 135 60 400\nadvance 1000\nscreenshot %s/8-results-scrolled.png\ntap 23 404\n' "$out"
  printf 'advance 300\nsettle\nadvance 300\nscene\nscreenshot %s/9-yesterday.png\ntap 248 26\nadvance 300\n' "$out"
  printf 'drag 135 420 135 60 400\nadvance 1000\ntap 23 453\nadvance 300\nscene\nscreenshot %s/10-stats.png\nquit\n' "$out"
}
if [ "$renderer" = accelerated ]; then
  w=${screen%x*} h=${screen#*x}
  mode=(--accelerated)
  run=(xvfb-run -a -s "-screen 0 $((w + 100))x$((h + 100))x24" "$game")
else
  mode=(--headless)
  run=("$game")
fi
script | XDG_STATE_HOME="$out" "${run[@]}" "${mode[@]}" --screen "$screen" --script - --data-dir "$data" \
  --clock 2026-07-14T23:50:00Z | grep -c ' screenshot ' | sed 's/$/ screenshots/'
[ -n "$against" ] || exit 0
status=0
for shot in "$against"/*.png; do
  name=$(basename "$shot")
  printf '%s: ' "$name"
  "$compare" "$shot" "$out/$name" || status=1
done
exit $status
