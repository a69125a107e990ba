#!/bin/bash
# System calls a frame of window player binaries under Xvfb, the built-in demo in a 640x480
# window: each binary runs RUN_SECONDS under `perf trace`, which counts its calls; the frames
# are the emulated retraces the run paced (one sleep each). perf slows each call a little, so
# the counts tell, not the times. (strace slows the player so much that the server's replies
# come in at other points of the frame, and the counts change with it.)
#
#   bench/window_syscalls.sh BINARY...   (default: build/vgaintro)
#
# Environment: RUN_SECONDS (12). Needs Xvfb and perf (package linux-perf), with the right to
# trace system calls (root, or a low kernel.perf_event_paranoid).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || set -- "$here/build/vgaintro"
run_seconds=${RUN_SECONDS:-12}
for tool in Xvfb perf; do
  command -v "$tool" >/dev/null || { echo "window_syscalls: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$here/bench/xvfb.sh"
start_xvfb "$work"

for binary in "$@"; do
  [ -x "$binary" ] || { echo "window_syscalls: no binary at $binary" >&2; exit 1; }
  [ -t 2 ] && printf 'window_syscalls: %s for %d s\n' "$binary" "$run_seconds" >&2
  DISPLAY=":$display_number" timeout -s INT "$run_seconds" \
    perf trace -s -o "$work/trace" "$binary" play --scale 2 --end-screen none >/dev/null 2>&1 || true
  # The summary has a table for each thread: the calls of all of them, by name.
  awk '$2 ~ /^[0-9]+$/ && $1 ~ /^[a-z_0-9]+$/ && NF >= 8 { calls[$1] += $2 }
       END { for (name in calls) print name, calls[name] }' "$work/trace" >"$work/counts"
  # The frames: one paced sleep each (the few of start-up are among them).
  frames=$(awk '$1 == "clock_nanosleep" { print $2 }' "$work/counts")
  [ -n "$frames" ] && [ "$frames" -gt 0 ] ||
    { echo "window_syscalls: $binary paced no frame under perf trace" >&2; exit 1; }
  echo "$binary: $frames frames; calls a frame:"
  awk -v frames="$frames" '
    { calls[$1] = $2 }
    END {
      n = split("clock_nanosleep poll recvmsg writev read write sendmsg ppoll select", names, " ")
      for (i = 1; i <= n; ++i) {
        if (!(names[i] in calls)) continue
        printf "  %-16s %.2f\n", names[i], calls[names[i]] / frames
        total += calls[names[i]]
      }
      printf "  %-16s %.2f\n", "(these, all)", total / frames
    }' "$work/counts"
done
