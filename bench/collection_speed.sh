#!/usr/bin/env bash
# Whole-process times of the commands of many intros, on intros made for the run: COUNT projects
# from `vgaintro new`, each with its own id text, message, effects and scroll speed, built into
# one folder. Measured, each as the median of RUNS runs:
#   - gallery of the COUNT intros with --no-video --jobs 8 into a new site (nothing cached), and
#     the same command again with nothing changed;
#   - shot of one frame (--at 500) of one image, a process per image;
#   - inspect --json of 1,000 files (the intros copied under other names as needed).
# usage: bench/collection_speed.sh [BINARY] [COUNT] [RUNS]   (default build/vgaintro 200 5)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/vgaintro}")
count=${2:-200}
runs=${3:-5}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$bin" new "$out/template" >/dev/null 2>&1
mkdir -p "$out/intros" "$out/many"
entries=(show fade-in tiles rise)
exits=(none fade-out tiles drop)
for ((n = 1; n <= count; n++)); do
  name=$(printf 'I%04d' "$n")
  rm -rf "$out/project"
  cp -r "$out/template" "$out/project"
  sed -i -e "s/^id_text = .*/id_text = \"Intro $n\"/" \
    -e "s/^entry = .*/entry = \"${entries[n % 4]}\"/" \
    -e "s/^exit = .*/exit = \"${exits[(n / 4) % 4]}\"/" \
    -e "s/^scroll_speed = .*/scroll_speed = $((1 + n % 3))/" "$out/project/intro.toml"
  printf 'Intro %d greets everybody at the party.%*s\n' "$n" $((n % 50)) '' >"$out/project/message.txt"
  "$bin" build "$out/project" -o "$out/intros/$name.EXE" >/dev/null 2>"$out/build.log" || {
    cat "$out/build.log" >&2
    exit 1
  }
done
for ((n = 0; n < 1000; n++)); do
  files=("$out"/intros/*.EXE)
  cp "${files[n % count]}" "$out/many/F$n.EXE"
done

now() { date +%s.%N; }
# The median of the run times of a command (a shell string), each run after `before`.
median_of() {
  local before=$1 command=$2 times=()
  for ((r = 0; r < runs; r++)); do
    eval "$before"
    local start
    start=$(now)
    eval "$command" >/dev/null 2>&1
    times+=("$(echo "$(now) - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] }'
}

site=$out/site
printf '| command | median wall (s) |\n|---|---|\n'
printf '| gallery of %d intros, --no-video --jobs 8, nothing cached | %s |\n' "$count" \
  "$(median_of "rm -rf '$site'" "'$bin' gallery -r '$out/intros' -o '$site' --no-video --jobs 8")"
printf '| the same again, nothing changed | %s |\n' \
  "$(median_of ":" "'$bin' gallery -r '$out/intros' -o '$site' --no-video --jobs 8")"
printf '| shot --at 500 of one image (a process) | %s |\n' \
  "$(median_of ":" "'$bin' shot '$out/intros/I0001.EXE' --at 500 -o '$out/shot.png'")"
printf '| shot (its poster frame) of one image | %s |\n' \
  "$(median_of ":" "'$bin' shot '$out/intros/I0001.EXE' -o '$out/shot.png'")"
printf '| inspect --json of 1,000 files | %s |\n' \
  "$(median_of ":" "'$bin' inspect --json -r '$out/many' >'$out/report.jsonl'")"
