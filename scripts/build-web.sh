#!/usr/bin/env bash
# Builds the browser version into build-web/site (or $WEB_BUILD_DIR/site), ready for
# `tessarune-server serve --web DIR`: installs Debian's emscripten, builds SDL2, SDL2_image,
# SDL2_mixer, Box2D and nlohmann-json for the browser from Debian's source packages into a cache
# folder outside the tree ($TESSARUNE_WEB_CACHE, default ~/.cache/tessarune-web; reused when it
# holds them), then the game, then the page around it (web/package.py).
set -euo pipefail
cd "$(dirname "$0")/.."
cache="${TESSARUNE_WEB_CACHE:-$HOME/.cache/tessarune-web}"
build_dir="${WEB_BUILD_DIR:-build-web}"
jobs="${JOBS:-$(nproc)}"
# Debian's emscripten runs its JavaScript tools with /usr/bin/node, which must find Debian's acorn.
export NODE_PATH=/usr/share/nodejs
# The libraries are built again only when their recipe changes.
stamp="$cache/prefix/.recipe-$(sha256sum scripts/web/build-wasm-deps.sh | cut -c1-16)"
if [ ! -e "$stamp" ]; then
  echo "building the libraries for the browser into $cache (once)"
  rm -rf "$cache/prefix"
  bash scripts/web/build-wasm-deps.sh "$cache/work" "$cache/prefix" "$jobs"
  touch "$stamp"
fi
prefix="$cache/prefix"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j"$jobs" --target tessarune
python3 web/package.py "$build_dir/src/app" assets "$build_dir/site"
