#!/usr/bin/env bash
# Fetches the C sources the WebAssembly build compiles itself (libdeflate, for the trace's
# CRC-32) from Debian's source package, with a private apt state under DIR so that the
# machine's own apt configuration stays untouched. apt checks the files against the signed
# archive index. Usage: fetch_sources.sh DIR; prints the source tree's path.
set -euo pipefail
dir=$1
mkdir -p "$dir/apt/lists/partial"
tree=$(ls -d "$dir"/libdeflate-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$tree" ]; then
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" >"$dir/apt/sources.list"
  opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$dir/apt/lists" -o APT::Sandbox::User=root)
  apt-get -qq "${opts[@]}" update >&2
  (cd "$dir" && apt-get -qq "${opts[@]}" source libdeflate >&2)
  tree=$(ls -d "$dir"/libdeflate-*/ | head -n 1)
fi
echo "${tree%/}"
