#!/usr/bin/env bash
# The web player's tests under Node: the browser tests in headless Chromium and the clock tests.
# Exits 77 (skipped) when the web build, Chromium or playwright-core (npm ci in web/) is absent,
# or when Chromium does not start here.
# Environment: VGAINTRO_WEB_DIR (the built player), VGAINTRO_BINARY (the native vgaintro),
# VGAINTRO_CPU_THROTTLE (run the pages that many times slower, to bring out races).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web_dir=${VGAINTRO_WEB_DIR:-$here/../../build-web}
for need in "$web_dir/vgaintro-core.wasm" "$web_dir/dist/embed.js" "${CHROMIUM:-/usr/bin/chromium}" \
            "$here/../node_modules/playwright-core/package.json"; do
  if [ ! -e "$need" ]; then
    echo "skipped: $need is missing (make web; cd web && npm ci)"
    exit 77
  fi
done
[ -n "$(command -v node)" ] || { echo "skipped: no node"; exit 77; }
# A build older than its sources would test old code.
stale=$(find "$here/../../src" "$here/../src" -newer "$web_dir/vgaintro-core.wasm" -type f -print -quit)
for file in "$here"/../js/*.js "$here"/../*.html; do
  [ "$file" -nt "$web_dir/$(basename "$file")" ] && stale=$file
done
[ "$here/../make_dist.mjs" -nt "$web_dir/dist/embed.js" ] && stale=$here/../make_dist.mjs
if [ -n "$stale" ]; then
  echo "skipped: the web build in $web_dir is older than $stale (make web)"
  exit 77
fi
cd "$here/.."
if ! why=$(node tests/browser_starts.mjs); then
  echo "skipped: Chromium does not start here: $why"
  exit 77
fi
exec node --test tests/*.test.mjs
