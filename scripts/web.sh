#!/usr/bin/env bash
# The player in the browser.
#   scripts/web.sh            installs what is missing, builds the libraries once into a cache
#                             folder outside the clone, then the player into build-web/
#   scripts/web.sh --serve    the same, then serves build-web/ on 127.0.0.1 and prints the address
#   scripts/web.sh --test     the same, then runs the browser test (headless Chromium)
#   scripts/web.sh --libraries  only the libraries and the npm packages (a CI cache step)
# Environment: TALMOR_WEB_CACHE (default ~/.cache/talmor-web), PORT (default 8017 for --serve).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
MODE=${1:-build}
CACHE=${TALMOR_WEB_CACHE:-$HOME/.cache/talmor-web}
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

# --- Debian packages ---------------------------------------------------------------------
PACKAGES=(emscripten dpkg-dev cmake ninja-build pkg-config nodejs xfonts-shinonome timgm6mb-soundfont)
if [ "$MODE" = --test ]; then PACKAGES+=(chromium); fi
STARTED=$SECONDS
command -v npm >/dev/null || PACKAGES+=(npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "web: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Library sources, through a private apt configuration ---------------------------------
# The machine's own apt configuration is left as it is: the source entries and the lists
# they bring live in the cache folder.
APT_DIR=$CACHE/apt
APT_OPTIONS=()
apt_private() {
  apt-get "${APT_OPTIONS[@]}" "$@"
}
apt_options() {
  APT_OPTIONS=(-o Dir::Etc::SourceList="$APT_DIR/none.list" -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" -o APT::Sandbox::User=root)
}
apt_options
prepare_apt() {
  [ -f "$APT_DIR/ready" ] && return
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  : >"$APT_DIR/none.list"
  # The machine's main Debian archive, as source entries (the security archive's pool
  # does not serve sources here).
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /debian-security/ { next } { print }' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types: deb$/Types: deb-src/' >"$APT_DIR/sources.list.d/debian.sources"
  else
    grep -h '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' >"$APT_DIR/sources.list.d/debian.list"
  fi
  apt_private update -qq
  touch "$APT_DIR/ready"
}

# The libraries the player links, built for WebAssembly. FluidSynth (GLib), FFmpeg and
# the codec libraries behind libsndfile are left out: see the README's web section.
LIBS=(zlib libpng1.6 freetype libsdl2 libsndfile)
EMCC_VERSION=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\).*/\1/p')
version_of() { apt-cache "${APT_OPTIONS[@]}" showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'; }

# How the libraries are built: a change here must change RECIPE, so that the cache folder
# (keyed by it and the versions) is built anew.
RECIPE=2
LIB_CFLAGS="-O2 -DNDEBUG"
build_one() {  # name source-folder prefix
  local name=$1 src=$2 prefix=$3 build=$2/build-web
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_C_FLAGS_RELEASE="$LIB_CFLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$LIB_CFLAGS")
  case $name in
    zlib)  # Its own configure: the CMake build also wants a shared library and a Windows resource.
      (cd "$src" && CFLAGS="$LIB_CFLAGS" emconfigure ./configure --static --prefix="$prefix" &&
        nice -n 19 emmake make -j 2 libz.a && emmake make install)
      return ;;
    libpng1.6) emcmake cmake -S "$src" -B "$build" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
      -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DM_LIBRARY= ;;
    freetype) emcmake cmake -S "$src" -B "$build" "${common[@]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" ;;
    libsdl2) emcmake cmake -S "$src" -B "$build" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
    libsndfile) emcmake cmake -S "$src" -B "$build" "${common[@]}" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
      -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DBUILD_REGTEST=OFF ;;
  esac
  nice -n 19 cmake --build "$build" -j 2
  # Only the static libraries and headers are wanted; some projects also try their tools.
  cmake --install "$build" >/dev/null
}

build_libraries() {
  prepare_apt
  local key=emcc-$EMCC_VERSION-recipe-$RECIPE v
  for lib in "${LIBS[@]}"; do
    v=$(version_of "$lib")
    [ -n "$v" ] || { echo "web: no Debian source for $lib" >&2; exit 1; }
    key+="_$lib-$v"
  done
  local built=$CACHE/prefix-$(echo "$key" | sha1sum | cut -c1-12)
  # The player is built against one fixed path that leads to the libraries of the day, so
  # that the compiler cache still knows its objects after the libraries are built anew.
  PREFIX=$CACHE/prefix
  if [ -f "$built/ready" ]; then ln -sfn "$built" "$PREFIX"; return; fi
  echo "web: building the libraries into $built ($key)"
  rm -rf "$built" "$CACHE/src"
  mkdir -p "$built" "$CACHE/src"
  for lib in "${LIBS[@]}"; do
    local before dir
    before=$(ls "$CACHE/src")
    (cd "$CACHE/src" && apt_private source -qq "$lib" >"$CACHE/src/$lib.log" 2>&1) ||
      { echo "web: cannot fetch the source of $lib; see $CACHE/src/$lib.log" >&2; exit 1; }
    dir=$CACHE/src/$(comm -13 <(echo "$before") <(ls "$CACHE/src") | while read -r f; do
      if [ -d "$CACHE/src/$f" ]; then echo "$f"; fi; done | head -1)
    echo "web: building $lib ($dir)"
    build_one "$lib" "$dir" "$built" >>"$CACHE/src/$lib.log" 2>&1 ||
      { echo "web: $lib failed; see $CACHE/src/$lib.log" >&2; tail -20 "$CACHE/src/$lib.log" >&2; exit 1; }
  done
  # The one header-only library comes from the machine's own package.
  mkdir -p "$built/include" && cp -r /usr/include/nlohmann "$built/include/"
  echo "$key" >"$built/ready"
  rm -rf "$CACHE/src"
  ln -sfn "$built" "$PREFIX"
}

PACKAGES_HOST=(nlohmann-json3-dev)
for p in "${PACKAGES_HOST[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { $SUDO apt-get update -qq; DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$p"; }
done
build_libraries

# --- The page's scripts from npm: the synthesizer, and the browser driver for the test ----
NODE_DIR=$CACHE/node
if [ ! -d "$NODE_DIR/node_modules/js-synthesizer" ] || [ ! -d "$NODE_DIR/node_modules/playwright-core" ]; then
  mkdir -p "$NODE_DIR"
  npm install --silent --no-audit --no-fund --prefix "$NODE_DIR" js-synthesizer@1.11.0 playwright-core@1.66.0
fi
if [ "$MODE" = --libraries ]; then
  echo "web: the libraries are in $PREFIX ($((SECONDS - STARTED)) s)"
  exit 0
fi

# --- The game, built by the desktop tools -------------------------------------------------
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f build/build.ninja ]; then BUILD_DIR=build bash scripts/setup.sh; fi
nice -n 19 cmake --build build --target demo-assets demo-data talmor-player

# --- The player for the browser -----------------------------------------------------------
# emscripten's tools load Debian's node modules (acorn); a node from elsewhere needs the path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" \
  -DTALMOR_WEB_PREFIX="$PREFIX" -DTALMOR_WEB_GAME="$ROOT/build/games/demo" >/dev/null
nice -n 19 cmake --build build-web -j 2
SITE=build-web/site
SYNTH=$NODE_DIR/node_modules/js-synthesizer
cp -p "$SYNTH/externals/libfluidsynth-2.4.6.js" "$SITE/libfluidsynth.js"
cp -p "$SYNTH/dist/js-synthesizer.min.js" "$SITE/"
cp -p "$SYNTH/externals/LICENSE.fluidsynth.txt" "$SITE/"
# Brotli and gzip copies of the large files, for the server to send to browsers that take them.
node web/precompress.mjs "$SITE"
echo "web: the page is in $SITE ($((SECONDS - STARTED)) s)"

case $MODE in
  --serve)
    PORT=${PORT:-8017}
    echo "web: open http://127.0.0.1:$PORT/ (Ctrl+C stops)"
    exec node web/serve.mjs "$SITE" "$PORT" ;;
  --test)
    node --test web/serve.test.mjs
    TALMOR_WEB_NODE=$NODE_DIR exec node web/browser-test.mjs ;;
esac
