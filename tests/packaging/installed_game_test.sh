#!/usr/bin/env bash
# Makes the Debian package from the build tree, unpacks it into a temporary root and plays the
# installed game there, headless, to the game scene: far from the source and build trees, with
# nothing but what the package holds.
# installed_game_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/pkg/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Section
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-image libsdl2-mixer libcurl libsqlite3; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends has no $lib: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
for f in bin/tessarune \
  share/tessarune/assets/image_sheets/buttons.png share/tessarune/assets/app_icon.png \
  share/tessarune/puzzle_bank.jsonl share/tessarune/LICENSE-WordNet.txt share/tessarune/LICENSE-SCOWL.txt \
  "share/applications/$app.desktop" "share/metainfo/$app.metainfo.xml" \
  "share/icons/hicolor/48x48/apps/$app.png" "share/icons/hicolor/512x512/apps/$app.png" \
  share/man/man6/tessarune.6.gz share/doc/tessarune/copyright share/doc/tessarune/LICENSE; do
  [ -e "$usr/$f" ] || fail "the package has no /usr/$f"
done
desktop-file-validate "$usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml"
zcat "$usr/share/man/man6/tessarune.6.gz" | grep -q -- 'puzzle\\-bank' || fail "the man page lacks --puzzle-bank"

"$usr/bin/tessarune" --version | tee "$work/version"
grep -Eq '^Tessarune [0-9.]+ \(release, commit [0-9a-f]{7,}(-modified)?\)$' "$work/version" ||
  fail "--version names no commit"

play() {  # plays to the game scene on the installed data; the trace goes to $work/trace
  printf 'advance 500\nsettle 10000\nadvance 300\nsettle 10000\nadvance 300\nscene\nquit\n' |
    "$1" --headless --script - --data-dir "$work/data-$2" --clock 2026-07-14T09:00:00Z --test >"$work/trace" 2>&1
}
play "$usr/bin/tessarune" installed || { cat "$work/trace"; fail "the installed game stopped"; }
grep -q '^[0-9]* scene sceneGame' "$work/trace" || { cat "$work/trace"; fail "the installed game never reached sceneGame"; }
echo "installed game: $(grep -c . "$work/trace") trace lines, reached sceneGame"

# The tree can move: the data is found from the program's own folder.
mv "$root" "$work/moved"
play "$work/moved/usr/bin/tessarune" moved || { cat "$work/trace"; fail "the moved game stopped"; }
grep -q '^[0-9]* scene sceneGame' "$work/trace" || fail "the moved game never reached sceneGame"

# The program alone finds no data, and says where it looked (the source tree is not a fallback).
mkdir -p "$work/alone/bin"
cp "$work/moved/usr/bin/tessarune" "$work/alone/bin/"
status=0
"$work/alone/bin/tessarune" --headless --data-dir "$work/data-alone" 2>"$work/alone.err" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "the program without its data exited with $status"
grep -q "no assets folder at $work/alone/share/tessarune/assets" "$work/alone.err" || { cat "$work/alone.err"; fail "no clear error"; }
echo "ok"
