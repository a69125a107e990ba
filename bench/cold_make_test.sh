#!/usr/bin/env bash
# Wall time of a cold `make test` (configure, build everything, run the suite) for one or more
# git revisions, measured in one run: each revision is cloned once, then every round runs each
# clone once in turn (A B C A B C ...) from an empty build folder, so that a drift of the
# machine's load hits all of them alike. Prints every run, then per revision the median of the
# whole command and of its two parts (ctest's own time and the rest), with the load average at
# the start of the runs.
# usage: bench/cold_make_test.sh [ROUNDS] REV...   (default: 5 rounds of HEAD)
# Environment: JOBS (the Makefile's default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  rounds=$1
  shift
fi
[ $# -ge 1 ] || set -- HEAD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Some tests run the program as an unprivileged user, who must reach the build.
chmod 755 "$work"

revs=()
for rev in "$@"; do
  short=$(git -C "$root" rev-parse --short "$rev")
  git clone -q --no-checkout "$root" "$work/$short"
  git -C "$work/$short" checkout -q "$short"
  revs+=("$short")
done

now() { date +%s.%N; }
for round in $(seq "$rounds"); do
  for rev in "${revs[@]}"; do
    dir=$work/$rev
    rm -rf "$dir/build"
    start_load=$(cut -d' ' -f1 /proc/loadavg)
    start=$(now)
    make -C "$dir" --no-print-directory test ${JOBS:+JOBS=$JOBS} >"$work/$rev.out" 2>&1 ||
      { cat "$work/$rev.out"; exit 1; }
    end=$(now)
    # ctest's own figure for the test run; the rest is configuring and building.
    tests=$(sed -n -E 's/.*Total Test time \(real\) = *([0-9.]+) sec.*/\1/p' "$work/$rev.out")
    awk -v rev="$rev" -v round="$round" -v start="$start" -v end="$end" -v tests="$tests" \
        -v load="$start_load" 'BEGIN {
      printf "%s round %d: total %.1f s, configure+build %.1f s, tests %.1f s (load %s)\n",
             rev, round, end - start, end - start - tests, tests, load }' | tee -a "$work/$rev.runs"
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "medians over $rounds rounds:"
for rev in "${revs[@]}"; do
  runs=$work/$rev.runs
  printf '%s: total %s s, configure+build %s s, tests %s s, load %s\n' "$rev" \
    "$(sed -E 's/.*total ([0-9.]+) s.*/\1/' "$runs" | median)" \
    "$(sed -E 's/.*configure\+build ([0-9.]+) s.*/\1/' "$runs" | median)" \
    "$(sed -E 's/.*tests ([0-9.]+) s.*/\1/' "$runs" | median)" \
    "$(sed -E 's/.*load ([0-9.]+)\)/\1/' "$runs" | median)"
done
