#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, Box2D and nlohmann-json for the browser (emscripten) from
# Debian's own sources, into PREFIX. Needs only Debian's archive (apt). Safe to run again.
# usage: build-wasm-deps.sh WORKDIR PREFIX [JOBS]
set -euo pipefail
WORK=$(realpath -m "$1"); PREFIX=$(realpath -m "$2"); JOBS=${3:-4}
mkdir -p "$WORK/src" "$WORK/build" "$PREFIX"
export DEBIAN_FRONTEND=noninteractive
# Debian's emscripten runs its JS tools with /usr/bin/node; a node that is not Debian's own does not
# search /usr/share/nodejs, where Debian puts acorn (harmless with Debian's node).
export NODE_PATH=/usr/share/nodejs

# 1. The toolchain (emscripten 3.1.6 with clang/lld 14 and binaryen).
sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
need=()
for p in emscripten dpkg-dev cmake ninja-build; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] || $sudo apt-get -o DPkg::Lock::Timeout=300 update -q >/dev/null
[ ${#need[@]} -eq 0 ] || $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${need[@]}" >/dev/null

# 2. Source packages: the same mirror apt uses, with deb-src.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -q >/dev/null
fi
cd "$WORK/src"
for p in libsdl2 libsdl2-image libsdl2-mixer box2d nlohmann-json3; do
  ls -d "$p"-[0-9]* >/dev/null 2>&1 || apt-get source -q "$p" >/dev/null 2>&1 ||
    { $sudo apt-get -o DPkg::Lock::Timeout=300 update -q >/dev/null; apt-get source -q "$p" >/dev/null; }
done
SDL=$(ls -d "$WORK"/src/libsdl2-2.*/ | head -1); IMG=$(ls -d "$WORK"/src/libsdl2-image-*/ | head -1)
MIX=$(ls -d "$WORK"/src/libsdl2-mixer-*/ | head -1); B2D=$(ls -d "$WORK"/src/box2d-*/ | head -1)
JSON=$(ls -d "$WORK"/src/nlohmann-json3-*/ | head -1)

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF)
build() {  # name source-dir cmake-options...
  local name=$1 src=$2; shift 2
  emcmake cmake -S "$src" -B "$WORK/build/$name" "${common[@]}" "$@" > "$WORK/build/$name.configure.log" 2>&1
  cmake --build "$WORK/build/$name" -j "$JOBS" > "$WORK/build/$name.build.log" 2>&1
  cmake --install "$WORK/build/$name" > "$WORK/build/$name.install.log" 2>&1
  echo "built $name"
}

# 3. SDL2 2.26.5: its emscripten video (WebGL) and audio (Web Audio) drivers, no threads.
build sdl2 "$SDL" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# 4. SDL2_image 2.6.3: PNG through its bundled stb_image, PNG saving through its bundled miniz.
build sdl2_image "$IMG" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_GIF=OFF
# 5. SDL2_mixer 2.6.2: WAV, MP3 through its bundled dr_mp3, Ogg through stb_vorbis; nothing external.
build sdl2_mixer "$MIX" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
# 6. Box2D 2.4.1 and nlohmann-json 3.11.2 (headers only).
build box2d "$B2D" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
build json "$JSON" -DJSON_BuildTests=OFF

# 7. Two fixes to the installed CMake packages, so find_package(SDL2_image/SDL2_mixer) works as on
#    the desktop: the stb backend needs no libpng, and a static-only install has only the -static name.
cfg="$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/' "$cfg"
for lib in SDL2_image SDL2_mixer; do
  f="$PREFIX/lib/cmake/$lib/${lib}Config.cmake"
  grep -q "add_library(${lib}::${lib} INTERFACE IMPORTED)" "$f" || cat >> "$f" <<EOC

# Added for the browser build: a static-only install exports only ${lib}::${lib}-static.
if(TARGET ${lib}::${lib}-static AND NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
endif()
EOC
done
ls "$PREFIX/lib"/*.a
