#!/usr/bin/env bash
# Retraces per second of whole headless runs of the demo (NEW's built-in demo, written to a file
# so that both builds play the same intro), traced to a file and untraced, for two builds in one
# run: runs alternate (A B A B ...) so that a drift of the
# machine's speed hits both sides alike; the figures are medians, the ratio the median of the
# pairwise ratios. The traces of both sides must be byte-identical.
# usage: bench/headless_speed.sh BASE [NEW] [RUNS]
#   BASE: a vgaintro binary, or a git revision to build (in build-bench/REV)
#   NEW:  a vgaintro binary (default: build/vgaintro)
set -euo pipefail
cd "$(dirname "$0")/.."
base=$1
new=${2:-build/vgaintro}
runs=${3:-9}

if [ ! -x "$base" ]; then
  rev=$(git rev-parse --short "$base")
  dir=build-bench/$rev
  if [ ! -x "$dir/build/vgaintro" ]; then
    git worktree add -f "$dir" "$rev" >/dev/null 2>&1 || true
    cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVGAINTRO_TESTS=OFF \
      -DVGAINTRO_BENCH=OFF -DVGAINTRO_WINDOW=OFF >/dev/null
    cmake --build "$dir/build" -j 4 --target vgaintro >/dev/null
  fi
  base=$dir/build/vgaintro
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Wall seconds of one run of "$@".
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "scale=6; ($end - $start) / 1000000000" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
  local name=$1 retraces=$2
  shift 2
  local a_times=() b_times=() ratios=()
  for ((i = 0; i <= runs; i++)); do
    local a b
    a=$(seconds "$base" "$@" "${trace_args[@]/FILE/$out/base.jsonl}")
    b=$(seconds "$new" "$@" "${trace_args[@]/FILE/$out/new.jsonl}")
    [ "$i" -eq 0 ] && continue  # warm-up
    a_times+=("$a")
    b_times+=("$b")
    ratios+=("$(echo "scale=6; $a / $b" | bc)")
  done
  local a_med b_med r_med
  a_med=$(printf '%s\n' "${a_times[@]}" | median)
  b_med=$(printf '%s\n' "${b_times[@]}" | median)
  r_med=$(printf '%s\n' "${ratios[@]}" | median)
  printf '%-9s base %9.0f retraces/s   new %9.0f retraces/s   new/base %.2fx (median of %d pairs)\n' \
    "$name" "$(echo "$retraces / $a_med" | bc -l)" "$(echo "$retraces / $b_med" | bc -l)" "$r_med" "$runs"
}

"$new" demo -o "$out/demo.exe" 2>/dev/null
trace_args=(--trace FILE)
compare traced 20001 play "$out/demo.exe" --headless --keys esc@20000
cmp "$out/base.jsonl" "$out/new.jsonl"
echo "traces identical: $(wc -l <"$out/new.jsonl") lines"
trace_args=()
compare untraced 200001 play "$out/demo.exe" --headless --keys esc@200000
# A short run, where the start-up of the process counts (regression runs over whole archives).
compare short 20001 play "$out/demo.exe" --headless --keys esc@20000
