#!/usr/bin/env bash
# Frames a second and CPU while a tile is dragged round and round, on a big phone screen in a
# window, with the renderer the game chooses and with GL forced (llvmpipe under Xvfb). The mouse
# moves 60 times a second from one xdotool process. CPUS (say 0,1) pins the game alone to those
# cores with taskset; the X server and xdotool stay outside, as a desktop's would.
#   xvfb-run -a -s "-screen 0 1400x2900x24" bench/desktop/drag_fps.sh [GAME [SECONDS]]
# The game counts its own frames: SIGUSR1 makes it say how many it has drawn, run and missed (frame
# boundaries its loop came too late for), once when the drag starts and once when it ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/src/app/tessarune}
secs=${2:-10}
screen=${SCREEN:-1242x2688}
w=${screen%x*}
h=${screen#*x}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# counts FILE N: drawn, run and missed frames of the game's Nth report in FILE
counts() { grep -o 'drew [0-9]* of [0-9]* frames, missed [0-9]*' "$1" | sed -n "$2p" | awk '{print $2, $4, $7}'; }
# sample PID FILE N: ask the game for its counts and wait for its Nth report
sample() {
  kill -USR1 "$1"
  for _ in $(seq 100); do [ "$(grep -c 'drew ' "$2")" -ge "$3" ] && return; sleep 0.01; done
}

run() {  # run LABEL still|dragged [game options]: hold or drag for $secs seconds, then report
  local label=$1 how=$2
  shift 2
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
  xdotool mousemove --window "$win" "$cx" $((cy - r)) mousedown 1
  # One round every two seconds, a step every 1/60 s (xdotool's own time per step comes on top);
  # held still, the same number of steps stay where they are.
  local steps=() still=0
  [ "$how" = dragged ] || still=1
  mapfile -t steps < <(awk -v c="$cx" -v d="$cy" -v r="$r" -v n=$((secs * 60)) -v win="$win" -v still="$still" 'BEGIN {
    for (i = 1; i <= n; i++) { a = still ? 0 : i * 3 * 3.14159 / 180
      printf "mousemove\n--window\n%s\n%d\n%d\nsleep\n0.016\n", win, c + r * sin(a), d - r * cos(a) } }')
  # xdotool waits a second first: its own start and the tile's pick-up are not in what is measured.
  xdotool sleep 1 "${steps[@]}" &
  local mover=$!
  sleep 1
  local t0 s0 t1 s1
  sample "$pid" "$work/err" 1
  t0=$(ticks "$pid")
  s0=$(date +%s.%N)
  wait "$mover"
  sample "$pid" "$work/err" 2
  t1=$(ticks "$pid")
  s1=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  xdotool mouseup 1
  local cpu
  cpu=$(echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK)" | awk '{printf "%.2f", ($2 - $1) / $5 / ($4 - $3)}')
  read -r d0 r0 m0 <<<"$(counts "$work/err" 1)"
  read -r d1 r1 m1 <<<"$(counts "$work/err" 2)"
  echo "$label, tile $how: drew $((d1 - d0)) of $((r1 - r0)) frames run, missed $((m1 - m0)), in" \
    "$(echo "$s0 $s1" | awk '{printf "%.2f", $2 - $1}') s: $(echo "$s0 $s1 $((d1 - d0))" | awk '{printf "%.1f", $3 / ($2 - $1)}')" \
    "frames a second, ${cpu} cores"
  rm -rf "$work"
}

run "chosen renderer" still
run "chosen renderer" dragged
run "GL forced (--accelerated)" still --accelerated
run "GL forced (--accelerated)" dragged --accelerated
