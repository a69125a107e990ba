#!/bin/sh
# Processor time of two window player binaries under Xvfb at the default size, measured in one
# run: ROUNDS alternating runs of bench/window_pacing.sh each, then the median of each side.
#
#   bench/window_cpu_compare.sh BASELINE_BINARY [BINARY]   (BINARY: default build/vgaintro)
#
# Environment: ROUNDS (5), CPU_SECONDS (10), as bench/window_pacing.sh.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BASELINE_BINARY [BINARY]" >&2; exit 2; }
baseline=$1
candidate=${2:-$here/build/vgaintro}
rounds=${ROUNDS:-5}
cpu_seconds=${CPU_SECONDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cpu_of() {
  VGAINTRO=$1 CPU_SECONDS=$cpu_seconds RUN_SECONDS=$((cpu_seconds + 4)) \
    sh "$here/bench/window_pacing.sh" | awk '/cpu:/ { sub("%", "", $2); print $2 }'
}

i=0
while [ "$i" -lt "$rounds" ]; do
  cpu_of "$baseline" >>"$work/baseline"
  cpu_of "$candidate" >>"$work/candidate"
  i=$((i + 1))
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "window player, % of one core over ${cpu_seconds} s at 640x480 under Xvfb, $rounds rounds"
echo "  baseline  ($baseline): $(tr '\n' ' ' <"$work/baseline")-> median $(median "$work/baseline")"
echo "  candidate ($candidate): $(tr '\n' ' ' <"$work/candidate")-> median $(median "$work/candidate")"
