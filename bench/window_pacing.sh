#!/bin/sh
# Window player under Xvfb: processor time and resident memory over a window of CPU_SECONDS at
# a 640x480 window, and frame pacing over the whole run (emulated retraces against the wall
# clock: how late each retrace's wake-up came after its deadline, and whether that grows).
#
#   bench/window_pacing.sh [IMAGE]        (no IMAGE: the built-in demo)
#
# Environment: VGAINTRO (the binary, default build/vgaintro), CPU_SECONDS (20),
# RUN_SECONDS (60), WARMUP_SECONDS (3). Needs Xvfb.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
vgaintro=${VGAINTRO:-$here/build/vgaintro}
cpu_seconds=${CPU_SECONDS:-20}
run_seconds=${RUN_SECONDS:-60}
warmup=${WARMUP_SECONDS:-3}
image=${1:-}

command -v Xvfb >/dev/null || { echo "window_pacing: Xvfb is not installed (package xvfb)" >&2; exit 1; }
[ -x "$vgaintro" ] || { echo "window_pacing: no binary at $vgaintro (build first)" >&2; exit 1; }
[ "$run_seconds" -ge $((warmup + cpu_seconds)) ] || run_seconds=$((warmup + cpu_seconds))

work=$(mktemp -d)
xvfb_pid=
player_pid=
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$here/bench/xvfb.sh"
start_xvfb "$work"
export DISPLAY=":$display_number"

VGAINTRO_PACING_LOG="$work/pacing.log" "$vgaintro" play $image --scale 2 --end-screen none \
  >/dev/null 2>"$work/stderr" &
player_pid=$!

# Processor time in nanoseconds, summed over the player's threads (schedstat counts it
# exactly; the tick counts of /proc/PID/stat have a resolution of a hundredth of a second).
cpu_ns() { cat /proc/"$player_pid"/task/*/schedstat | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }
sleep "$warmup"
kill -0 "$player_pid" 2>/dev/null || { echo "window_pacing: the player stopped:" >&2; cat "$work/stderr" >&2; exit 1; }
start_ns=$(cpu_ns)
sleep "$cpu_seconds"
end_ns=$(cpu_ns)
rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$player_pid/status")
hwm_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$player_pid/status")
threads=$(awk '/^Threads/ { print $2 }' "/proc/$player_pid/status")
sleep $((run_seconds - warmup - cpu_seconds))
kill -TERM "$player_pid"   # SDL turns it into a quit: the player ends and writes its log
wait "$player_pid" || true
player_pid=

echo "window player, 640x480 window under Xvfb, ${image:-built-in demo}"
awk -v a="$start_ns" -v b="$end_ns" -v s="$cpu_seconds" \
  'BEGIN { printf "  cpu: %.2f%% of one core over %d s\n", 100 * (b - a) / 1e9 / s, s }'
echo "  resident memory: ${rss_kb} kB now, ${hwm_kb} kB peak; ${threads} threads"

# pacing.log: retrace deadline_ns woke_ns, both since the run began.
grep -v '^#' "$work/pacing.log" | sort -n -k1,1 >"$work/samples"
n=$(wc -l <"$work/samples")
if [ "$n" -eq 0 ]; then echo "  pacing: no samples"; exit 0; fi
awk '{ printf "%.6f\n", ($3 - $2) / 1e6 }' "$work/samples" | sort -g >"$work/lateness"
pick() { sed -n "$1p" "$work/lateness"; }
p50=$(pick $((n / 2 + 1)))
p99=$(pick $((n * 99 / 100 + 1)))
max=$(pick "$n")
awk -v p50="$p50" -v p99="$p99" -v max="$max" '
  { n++; late[n] = ($3 - $2) / 1e6; t[n] = $2 / 1e9
    if (n > 1) { gap = ($2 - prev) / 1e6; if (gap > maxgap) maxgap = gap }
    prev = $2 }
  END {
    # the first and the last five seconds: drift shows as a lateness that grows
    for (i = 1; i <= n; i++) {
      if (t[i] < t[1] + 5) { a += late[i]; na++ }
      if (t[i] > t[n] - 5) { b += late[i]; nb++ }
    }
    printf "  pacing: %d retraces over %.1f s (%.3f Hz)\n", n, t[n] - t[1], (n - 1) / (t[n] - t[1])
    printf "  lateness after the deadline: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", p50, p99, max
    printf "  drift: mean lateness %.3f ms in the first 5 s, %.3f ms in the last 5 s\n", a / na, b / nb
    printf "  largest step between deadlines: %.3f ms (one frame: 14.268 ms)\n", maxgap
  }' "$work/samples"
