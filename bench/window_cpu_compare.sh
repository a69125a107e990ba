#!/bin/sh
# Processor time of window player binaries under Xvfb at the default size, measured in one run:
# ROUNDS rounds of bench/window_pacing.sh, each binary once per round in turn, then the median
# of each.
#
#   bench/window_cpu_compare.sh BINARY...   (default: build/vgaintro alone)
#
# Environment: ROUNDS (5), CPU_SECONDS (10), as bench/window_pacing.sh.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || set -- "$here/build/vgaintro"
rounds=${ROUNDS:-5}
cpu_seconds=${CPU_SECONDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cpu_of() {
  VGAINTRO=$1 CPU_SECONDS=$cpu_seconds RUN_SECONDS=$((cpu_seconds + 4)) \
    sh "$here/bench/window_pacing.sh" | awk '/cpu:/ { sub("%", "", $2); print $2 }'
}

round=0
while [ "$round" -lt "$rounds" ]; do
  i=0
  for binary in "$@"; do
    cpu_of "$binary" >>"$work/$i"
    i=$((i + 1))
  done
  round=$((round + 1))
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "window player, % of one core over ${cpu_seconds} s at 640x480 under Xvfb, $rounds rounds"
i=0
for binary in "$@"; do
  echo "  $binary: $(tr '\n' ' ' <"$work/$i")-> median $(median "$work/$i")"
  i=$((i + 1))
done
