#!/usr/bin/env bash
# Plays a whole day through the driver against the embedded server, on a fresh data folder: the
# puzzle of 14 July 2026 solved with keys at 23:50 UTC, the results (the fifth counted
# visit, so a house advert first), the countdown to midnight, the new day's puzzle
# brought by the freshness loop, solved, yesterday's results, and the player's own statistics
# (two days solved: a streak of 2) from the results' last row. A screenshot of every screen
# goes to OUT (default /tmp/tessarune-day). With --window it runs in a real window (under
# xvfb-run when there is no display). GAME names another build of the game, SCREEN (WxH) a screen
# size, ACCELERATED=1 a window on the GL renderer even when GL is drawn by the CPU (bench/ui/screens.sh
# compares two builds that way).
set -euo pipefail
cd "$(dirname "$0")/.."
out=/tmp/tessarune-day
mode=(--headless)
[ -z "${ACCELERATED:-}" ] || mode=(--accelerated)
for a in "$@"; do
  case "$a" in
    --window) mode=() ;;
    *) out="$a" ;;
  esac
done
data="$out/data"
rm -rf "$out" && mkdir -p "$data"
echo "gamesPlayed##4" > "$data/settings"  # four games counted before: this is the fifth
dayWord() { python3 scripts/day-word.py "$1"; }  # the day's word, as the server picks it
first=$(dayWord 2026-07-14)
second=$(dayWord 2026-07-15)

keys() { for ((i = 0; i < ${#1}; i++)); do printf 'key %s\nadvance 100\n' "${1:i:1}"; done; }
script() {
  printf 'advance 500\nsettle\nadvance 300\nscreenshot %s/1-game.png\n' "$out"
  keys "$first"
  printf 'advance 300\nscreenshot %s/2-rack-full.png\nkey Return\nadvance 100\nsettle\nadvance 500\nsettle\nadvance 500\n' "$out"
  printf 'screenshot %s/3-advert.png\nkey Escape\nadvance 300\nscreenshot %s/4-results.png\n' "$out" "$out"
  printf 'drag 135 420 135 200 400\nadvance 1000\nscreenshot %s/4b-results-half-scrolled.png\n' "$out"
  printf 'advance 3000\nkey Escape\nadvance 500\nscreenshot %s/5-countdown.png\n' "$out"
  for ((i = 0; i < 58; i++)); do printf 'advance 10000\nsettle 300\n'; done
  printf 'screenshot %s/6-after-midnight.png\n' "$out"
  for ((i = 0; i < 4; i++)); do printf 'advance 10000\nsettle 300\n'; done
  printf 'scene\nscreenshot %s/7-new-game.png\n' "$out"
  keys "$second"
  printf 'advance 300\nkey Return\nadvance 100\nsettle\nadvance 500\nsettle\nadvance 500\nkey Escape\nadvance 3000\n'
  printf 'drag 135 420 135 60 400\nadvance 1000\nscreenshot %s/8-results-scrolled.png\ntap 23 404\n' "$out"
  printf 'advance 300\nsettle\nadvance 300\nscene\nscreenshot %s/9-yesterday.png\nkey Escape\nadvance 300\n' "$out"
  printf 'drag 135 420 135 60 400\nadvance 1000\ntap 23 453\nadvance 300\nscene\nscreenshot %s/10-stats.png\nquit\n' "$out"
}

bin=${GAME:-build/src/app/tessarune}
[ -x "$bin" ] || bash scripts/build.sh
screen=()
[ -z "${SCREEN:-}" ] || screen=(--screen "$SCREEN")
# TIME_CMD (say "/usr/bin/time -v -o FILE") wraps the game, to measure the run.
run=(${TIME_CMD:-} "$bin" "${mode[@]}" "${screen[@]}" --script - --data-dir "$data" --clock 2026-07-14T23:50:00Z)
if [ "${mode[*]}" != --headless ] && [ -z "${DISPLAY:-}" ]; then
  size=${SCREEN:-1180x924}
  run=(xvfb-run -a -s "-screen 0 $((${size%x*} + 100))x$((${size#*x} + 100))x24" "${run[@]}")
fi
# The window's saved size stays with the run, not with the player's.
script | XDG_STATE_HOME="$out" "${run[@]}" | grep -E ' (scene|checkAnswer|advert show|screenshot|request .*zq_)' || true
echo "screenshots in $out"
