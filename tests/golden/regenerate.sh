#!/bin/sh
# Regenerates the golden runs: plays every run of the table in tests/support/golden_runs.cpp on
# the built core and writes each run's digest as it is now into the table, in place. Only for a
# change that is meant to alter what the runs show: review the diff it leaves, then rebuild and
# run the tests.
#
#   tests/golden/regenerate.sh [BUILD_DIR]     (make golden; default build)
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
program="$build/test_golden"
table="$here/tests/support/golden_runs.cpp"
[ -x "$program" ] || { echo "regenerate: no test program at $program (make build first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# The test fails wherever a digest moved; its status says nothing here, the digests do.
VGAINTRO_GOLDEN_OUT="$work/now" "$program" --gtest_filter='GoldenRuns.*' >"$work/log" 2>&1 || true
[ -s "$work/now" ] || { cat "$work/log" >&2; echo "regenerate: the golden runs gave no digest" >&2; exit 1; }

# Each row of the table names its run first and ends with its digest: the digest of each named
# row is replaced. Every run must have been played, and every row the runs name must be found.
hex8='[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'
awk -v hex8="$hex8" -v now="$work/now" -v missing="$work/missing" -v changed="$work/changed" '
  BEGIN { while ((getline line < now) > 0) { split(line, f, "\t"); crc[f[1]] = f[2]; left[f[1]] = 1 } }
  match($0, /^ *\{"[^"]+",/) {
    name = substr($0, RSTART, RLENGTH); sub(/^ *\{"/, "", name); sub(/",$/, "", name)
    if (name in crc && match($0, "\"" hex8 "\"}")) {
      old = substr($0, RSTART + 1, 8)
      if (old != crc[name]) print name ": " old " -> " crc[name] > changed
      $0 = substr($0, 1, RSTART) crc[name] substr($0, RSTART + 9)
      delete left[name]
    }
  }
  { print }
  END { for (name in left) print name > missing }
' "$table" >"$work/table"
if [ -s "$work/missing" ]; then
  echo "regenerate: these runs were played but their rows were not found in $table:" >&2
  cat "$work/missing" >&2
  exit 1
fi
runs=$(wc -l <"$work/now")
rows=$(grep -c "^ *{\"[^\"]*\", .*\"$hex8\"}" "$table" || true)
if [ "$runs" -ne "$rows" ]; then
  cat "$work/log" >&2
  echo "regenerate: $runs of the table's $rows runs were played (one did not reach its retrace?)" >&2
  exit 1
fi
if [ -s "$work/changed" ]; then
  cat "$work/table" >"$table"
  echo "golden runs regenerated in tests/support/golden_runs.cpp:"
  sed 's/^/  /' "$work/changed"
else
  echo "golden runs: all $runs digests as recorded, nothing changed"
fi
