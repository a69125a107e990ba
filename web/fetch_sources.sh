#!/usr/bin/env bash
# Fetches the C sources the WebAssembly build compiles itself from Debian's source packages:
# libdeflate (the trace's CRC-32) and libx86emu (the x86 engine's CPU emulator). A private apt
# state under DIR keeps the machine's own apt configuration untouched, and apt checks the files
# against the signed archive index. Usage: fetch_sources.sh DIR PACKAGE; prints the source
# tree's path.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
package=${2:-libdeflate}
mkdir -p "$dir/apt/lists/partial"
tree=$(ls -d "$dir/$package"-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$tree" ]; then
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" >"$dir/apt/sources.list"
  opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$dir/apt/lists" -o APT::Sandbox::User=root)
  apt-get -qq "${opts[@]}" update >&2
  if ! (cd "$dir" && apt-get -qq "${opts[@]}" source "$package" >&2); then
    # Only the packaging may be missing (a mirror without the .debian.tar.xz): the upstream
    # tarball alone is the source, checked here against the .dsc that apt verified.
    dsc=$(ls "$dir/${package}"_*.dsc 2>/dev/null | head -n 1 || true)
    orig=$(ls "$dir/${package}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)
    if [ -z "$dsc" ] || [ -z "$orig" ]; then
      echo "fetch_sources.sh: Debian's source of $package could not be fetched" >&2
      exit 1
    fi
    sum=$(sha256sum "$orig" | cut -d ' ' -f 1)
    if ! grep -q "^ $sum [0-9]* $(basename "$orig")\$" "$dsc"; then
      echo "fetch_sources.sh: $(basename "$orig") does not match $(basename "$dsc")" >&2
      exit 1
    fi
    tar -xf "$orig" -C "$dir"
  fi
  tree=$(ls -d "$dir/$package"-*/ | head -n 1)
fi
echo "${tree%/}"
