#!/usr/bin/env bash
# CPU the game takes in a window at rest, against a bare SDL2 loop at the same size and 30 fps:
# the game scene untouched, the results screen, the countdown, and the window hidden.
# Run under Xvfb (xdotool plays the puzzle from the embedded server's own record of it):
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/desktop/idle_cpu.sh [GAME [BARE [SECONDS]]]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$here/build/src/app/tessarune}
bare=${2:-$here/build/bench/desktop/bare_idle_loop}
secs=${3:-8}
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=

shot() {  # with SHOTS=DIR, a picture of the screen at each step
  if [ -n "${SHOTS:-}" ]; then xwd -root -silent | convert xwd:- "$SHOTS/$1.png"; fi
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # share of one core PID took over SECS seconds
  local t0 t1 s0 s1
  t0=$(ticks "$1"); s0=$(date +%s.%N)
  sleep "$secs"
  t1=$(ticks "$1"); s1=$(date +%s.%N)
  echo "$t0 $t1 $s0 $s1 $(getconf CLK_TCK)" | awk '{printf "%.1f", 100 * ($2 - $1) / $5 / ($4 - $3)}'
}

bareCpu=$("$bare" 540 960 "$secs")
echo "bare SDL2 loop, 540x960 at 30 fps:  ${bareCpu}% of a core"

XDG_STATE_HOME=$work "$game" --screen 540x960 --data-dir "$work/data" >"$work/log" 2>&1 &
pid=$!
sleep 5
win=$(timeout 20 xdotool search --sync --pid "$pid" --name Tessarune | head -1) || { echo "no window"; cat "$work/log"; exit 1; }
shot game
atRest=$(measure "$pid")
echo "game scene at rest:                 ${atRest}% ($(awk -v a="$atRest" -v b="$bareCpu" 'BEGIN{printf "%.2f", a / b}')x the bare loop)"

# Today's first answer, from the embedded server's record of the day.
answer=$(python3 - "$work/data/gameserver.sqlite" <<'PY'
import json, sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select puzzle from days order by day_id desc limit 1").fetchone()
print(json.loads(row[0])["s1"])
PY
)
xdotool windowfocus "$win" 2>/dev/null || true
for ((i = 0; i < ${#answer}; i++)); do
  xdotool key --window "$win" "${answer:$i:1}"
  sleep 0.3
done
sleep 1
xdotool key --window "$win" Return
sleep 8                                   # the results, and the push step two seconds later
shot results
results=$(measure "$pid")
echo "results screen, still:              ${results}%"
# The close button, clicked as a player would (builds without the Escape key go there too).
xdotool mousemove --window "$win" 497 48 click 1
sleep 3
shot countdown
countdown=$(measure "$pid")
echo "countdown screen:                   ${countdown}%"
xdotool windowunmap "$win"
sleep 2
hidden=$(measure "$pid")
echo "window hidden:                      ${hidden}%"
