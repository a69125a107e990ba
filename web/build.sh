#!/usr/bin/env bash
# Builds the web player in DIR (default build-web): the wasm core and its module, the page's
# JavaScript, the page, the embed example and the console font for text mode, as they are in
# DIR itself (for Node and the tests), and the folder to deploy in DIR/dist (hashed names).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-build-web}" && cd "${1:-build-web}" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-4}

libdeflate=$("$root/web/fetch_sources.sh" "$out/sources" libdeflate)
x86emu=$("$root/web/fetch_sources.sh" "$out/sources" libx86emu)
# The built-in demo is built from examples/demo by the native build; its data goes in as source.
demo_data="$root/build/generated/demo_data.cpp"
make -C "$root" --no-print-directory build >/dev/null
emcmake cmake -S "$root/web" -B "$out/core" -DCMAKE_BUILD_TYPE=Release \
  -DLIBDEFLATE_SOURCE="$libdeflate" -DX86EMU_SOURCE="$x86emu" -DVGAINTRO_DEMO_DATA="$demo_data" \
  >/dev/null
cmake --build "$out/core" -j "$jobs"
cp "$out/core/vgaintro-core.js" "$out/core/vgaintro-core.wasm" "$out/"
cp "$root"/web/js/*.js "$root/web/index.html" "$root/web/embed-example.html" "$out/"
# Text mode draws through the same console font as the headless player's screen.png.
gzip -dc /usr/share/consolefonts/default8x16.psf.gz >"$out/default8x16.psf"
node "$root/web/make_dist.mjs" "$out" "$out/dist"
echo "web player built in $out/dist: copy that folder to a web server (make serve-web serves it)"
