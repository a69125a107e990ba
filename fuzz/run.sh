#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, JOBS targets at a time (one core each).
# usage: fuzz/run.sh BUILD_DIR SECONDS [JOBS]
# Corpora grow in BUILD_DIR/fuzz-corpus/TARGET (seeded from fuzz/seeds/TARGET and, for the image
# target, from the built-in demo); logs go to BUILD_DIR/fuzz-logs, findings (crashing, leaking or
# hanging inputs) to BUILD_DIR/fuzz-findings/TARGET. Exits non-zero when any target found one.
set -euo pipefail
build=$1
seconds=$2
jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
targets=(fuzz_image fuzz_demo_patch fuzz_key_script fuzz_psf_font fuzz_options fuzz_project_text
         fuzz_picture fuzz_drawn_font fuzz_archive fuzz_image_messages)

mkdir -p "$build/fuzz-logs" "$build/fuzz-seeds/fuzz_image"
# Image seeds: the demo in both accepted forms, behind a key plan (one key: Esc at retrace 250;
# none), made from the build rather than kept in the tree.
demo="$build/fuzz-seeds/demo.exe"
"$build/vgaintro" demo -o "$demo" 2>/dev/null
{ printf '\001\001\372'; cat "$demo"; } >"$build/fuzz-seeds/fuzz_image/demo_exe_esc"
{ printf '\000'; tail -c +225 "$demo"; } >"$build/fuzz-seeds/fuzz_image/demo_raw"

run_target() {
  local target=$1 build=$2 seconds=$3 here=$4
  local corpus="$build/fuzz-corpus/$target" findings="$build/fuzz-findings/$target"
  local extra=() dict=() max_len=4096
  mkdir -p "$corpus" "$findings"
  # Seeds kept in the tree, where a target has any (the image target's come from the build).
  [ -d "$here/seeds/$target" ] && extra+=("$here/seeds/$target")
  case $target in
    fuzz_image) max_len=200000; extra+=("$build/fuzz-seeds/fuzz_image") ;;
    fuzz_image_messages) max_len=400000 ;;
    fuzz_psf_font) max_len=65536 ;;
    fuzz_picture) max_len=65536 ;;
    fuzz_drawn_font) max_len=65536 ;;
    fuzz_archive) max_len=65536 ;;
    fuzz_key_script) dict=(-dict="$here/keys.dict") ;;
    fuzz_options) dict=(-dict="$here/options.dict" -close_fd_mask=3) ;;
  esac
  if "$build/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=25 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "${extra[@]}" >"$build/fuzz-logs/$target.log" 2>&1; then
    echo "$target: no finding ($(grep -E '^#[0-9]+.*(DONE|pulse)' "$build/fuzz-logs/$target.log" | tail -n 1))"
  else
    echo "$target: FINDING, see $build/fuzz-logs/$target.log and $findings/" >&2
    return 1
  fi
}
export -f run_target

printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {} "$build" "$seconds" "$here"
