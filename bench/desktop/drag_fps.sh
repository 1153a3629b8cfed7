#!/usr/bin/env bash
# Frames a second and CPU while a tile is dragged round and round, on a big phone screen in a
# window, with the renderer the game chooses and with GL forced (llvmpipe under Xvfb). The mouse
# moves 60 times a second from one xdotool process. CPUS (say 0,1) pins the game alone to those
# cores with taskset; the X server and xdotool stay outside, as a desktop's would.
#   xvfb-run -a -s "-screen 0 1400x2900x24" bench/desktop/drag_fps.sh [GAME [SECONDS]]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/src/app/tessarune}
secs=${2:-10}
screen=${SCREEN:-1242x2688}
w=${screen%x*}
h=${screen#*x}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

run() {  # run LABEL [game options]: drag for $secs seconds, then report
  local label=$1
  shift
  local work
  work=$(mktemp -d)
  mkdir -p "$work/data"
  echo "howToPlaySeen##1" >"$work/data/settings"  # no first-launch card over the game
  local pin=()
  [ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")
  XDG_STATE_HOME=$work "${pin[@]}" "$game" --screen "$screen" --data-dir "$work/data" --test "$@" >/dev/null 2>"$work/err" &
  local pid=$!
  sleep 6
  local win
  win=$(timeout 20 xdotool search --sync --pid "$pid" --name Tessarune | head -1) || { echo "$label: no window"; cat "$work/err"; return; }
  # The rack's first place is empty; the tiles sit in a ring around the middle of the screen.
  local cx=$((w / 2)) cy=$((h * 42 / 100)) r=$((w / 5))
  [ -n "${REST:-}" ] || xdotool mousemove --window "$win" "$cx" $((cy - r)) mousedown 1
  local t0 s0 t1 s1
  t0=$(ticks "$pid")
  s0=$(date +%s.%N)
  if [ -n "${REST:-}" ]; then
    sleep "$secs"
  else
    # One round every two seconds, a step every 1/60 s (xdotool's own time per step comes on top).
    local steps=()
    mapfile -t steps < <(awk -v c="$cx" -v d="$cy" -v r="$r" -v n=$((secs * 60)) -v win="$win" 'BEGIN {
      for (i = 1; i <= n; i++) { a = i * 3 * 3.14159 / 180
        printf "mousemove\n--window\n%s\n%d\n%d\nsleep\n0.016\n", win, c + r * sin(a), d - r * cos(a) } }')
    xdotool "${steps[@]}"
  fi
  t1=$(ticks "$pid")
  s1=$(date +%s.%N)
  [ -n "${REST:-}" ] || xdotool mouseup 1
  kill -TERM "$pid"  # SDL turns it into a quit: the game says how many frames it drew
  wait "$pid" 2>/dev/null || true
  local cpu
  cpu=$(echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK)" | awk '{printf "%.2f", ($2 - $1) / $5 / ($4 - $3)}')
  echo "$label: $(grep -o 'drew [0-9]* of [0-9]* frames' "$work/err" || echo '?') in $(echo "$s0 $s1" | awk '{printf "%.1f", $2 - $1}') s, ${cpu} cores"
  rm -rf "$work"
}

# Frames drawn during the drag: the total less what a run left at rest draws in the same time,
# over the seconds the drag took.
REST=1 run "at rest, chosen renderer"
run "dragging, chosen renderer"
REST=1 run "at rest, GL forced (--accelerated)" --accelerated
run "dragging, GL forced (--accelerated)" --accelerated
