#!/usr/bin/env bash
# Fails when a source file includes a module above its own: platform < shell < ui < server <
# scenes/screens < scenes/play < app. Backends see only the platform; only backends (and the
# game server, a program of its own) include SDL, Box2D or libcurl headers. The game server includes
# nothing of the game, and of the game only app/ (which starts it in-process) includes the server.
# No process-wide record comes back: stdReq, resetShared, attachRuntime and shell::runtime() are
# gone from src/ and tests/; the game object hands each part what it uses. No game module cancels
# every timer or transition: each owner's scope ends only what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
    platform) echo 0 ;; shell) echo 1 ;; ui) echo 2 ;; server) echo 3 ;;
    scenes/screens) echo 4 ;; scenes/play) echo 5 ;; app) echo 6 ;; *) echo -1 ;;
  esac
}
module() {  # the module of a path below src/, or of an include
  case "$1" in
    scenes/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}
status=0
while IFS= read -r file; do
  rel=${file#src/}
  own=$(module "$rel")
  while IFS= read -r inc; do
    target=$(module "$inc")
    if [ "$own" = backends ]; then
      case "$target" in platform | backends) ;; *) echo "$file: a backend includes $inc"; status=1 ;; esac
      continue
    fi
    if [ "$target" = gameserver ]; then
      [ "$own" = app ] || { echo "$file: only app/ includes the game server ($inc)"; status=1; }
      continue
    fi
    r=$(rank "$target")
    [ "$r" -lt 0 ] && continue
    if [ "$r" -gt "$(rank "$own")" ]; then
      echo "$file: $own includes $inc, which lies above it"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  if [ "$own" != backends ] && grep -qE '^#include <(SDL|box2d/|curl/)' "$file"; then
    echo "$file: only backends include SDL, Box2D or libcurl headers"
    status=1
  fi
done < <(git ls-files 'src/*.cpp' 'src/*.hpp')
while IFS= read -r file; do
  while IFS= read -r inc; do
    case "$inc" in
      gameserver/*) ;;
      *) echo "$file: the game server includes $inc, which is not its own"; status=1 ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files 'gameserver/*.cpp' 'gameserver/*.hpp')
hidden=$(grep -rnE --exclude-dir=node_modules '\b(stdReq|resetShared|attachRuntime)\b|shell::runtime\(\)' src tests ||
  true)
if [ -n "$hidden" ]; then
  echo "$hidden" | sed 's/$/: the process-wide record is gone; pass what the code uses/'
  status=1
fi
everyones=$(grep -rnE '(timers|transitions)\(\)\.cancelAll\(' src/shell src/ui src/server src/scenes src/app || true)
if [ -n "$everyones" ]; then
  echo "$everyones" | sed 's/$/: this cancels other owners'"'"' work too; end a scope instead/'
  status=1
fi
[ $status -eq 0 ] && echo "layers: every include points down, and no part reaches for a hidden global"
exit $status
