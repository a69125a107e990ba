#!/bin/bash
# Processor time of window player binaries playing the built-in demo at the same time, each in
# a 640x480 window on an X server of its own (Xvfb): a drift of the machine's speed, which on a
# shared machine moves one binary's figure by a tenth from one minute to the next, then hits
# all of them alike. ROUNDS rounds of CPU_SECONDS each, then the median of each binary.
#
# Beside them runs bench/x11_frame_floor.cpp, the least any 70 Hz X11 player does (a wake-up
# and a put of 8x8 pixels a frame): the machine's price of a frame. Each binary's figure above
# that floor in the same round is its own work, which moves far less with the machine.
# Each X server's own time is measured too: a renderer can move work between the player and
# the server (pixels put into the server, or drawn there), so the two together are the cost.
#
#   bench/window_cpu_concurrent.sh BINARY...   (default: build/vgaintro)
#
# Environment: ROUNDS (6), CPU_SECONDS (10), WARMUP_SECONDS (3), SCALE (2: a 640x480 window;
# 4: 1280x960), FLOOR (1; 0: without the
# floor, which needs a C++ compiler and the headers of libX11 and libXext). Needs Xvfb.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || set -- "$here/build/vgaintro"
rounds=${ROUNDS:-6}
cpu_seconds=${CPU_SECONDS:-10}
warmup=${WARMUP_SECONDS:-3}
scale=${SCALE:-2}
command -v Xvfb >/dev/null || { echo "window_cpu_concurrent: Xvfb is not installed (package xvfb)" >&2; exit 1; }
binaries=("$@")
for binary in "${binaries[@]}"; do
  [ -x "$binary" ] || { echo "window_cpu_concurrent: no binary at $binary" >&2; exit 1; }
done

work=$(mktemp -d)
. "$here/bench/xvfb.sh"
if [ "${FLOOR:-1}" = 1 ]; then
  c++ -std=c++20 -O2 "$here/bench/x11_frame_floor.cpp" -lX11 -lXext -o "$work/x11_frame_floor" ||
    { echo "window_cpu_concurrent: cannot build the floor (FLOOR=0 runs without it)" >&2; exit 1; }
  binaries+=("$work/x11_frame_floor")
fi
pids=()
cleanup() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Processor time in nanoseconds, summed over a process's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }

for ((round = 0; round < rounds; round++)); do
  [ -t 2 ] && printf 'window_cpu_concurrent: round %d of %d\r' $((round + 1)) "$rounds" >&2
  pids=()
  players=()
  servers=()
  for ((i = 0; i < ${#binaries[@]}; i++)); do
    start_xvfb "$work"
    pids+=("$xvfb_pid")
    servers+=("$xvfb_pid")
    case "${binaries[$i]}" in
      */x11_frame_floor) DISPLAY=":$display_number" "${binaries[$i]}" >/dev/null 2>&1 & ;;
      *) DISPLAY=":$display_number" "${binaries[$i]}" play --scale "$scale" --end-screen none >/dev/null 2>&1 & ;;
    esac
    players+=($!)
    pids+=($!)
  done
  sleep "$warmup"
  starts=()
  server_starts=()
  for pid in "${players[@]}"; do starts+=("$(cpu_ns "$pid")"); done
  for pid in "${servers[@]}"; do server_starts+=("$(cpu_ns "$pid")"); done
  sleep "$cpu_seconds"
  for ((i = 0; i < ${#binaries[@]}; i++)); do
    end=$(cpu_ns "${players[$i]}")
    server_end=$(cpu_ns "${servers[$i]}")
    awk -v a="${starts[$i]}" -v b="$end" -v s="$cpu_seconds" \
      'BEGIN { printf "%.3f\n", 100 * (b - a) / 1e9 / s }' >>"$work/samples$i"
    awk -v a="${server_starts[$i]}" -v b="$server_end" -v s="$cpu_seconds" \
      'BEGIN { printf "%.3f\n", 100 * (b - a) / 1e9 / s }' >>"$work/server$i"
  done
  kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
done
pids=()
[ -t 2 ] && printf '\n' >&2

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "window players at once, % of one core over ${cpu_seconds} s at $((320 * scale))x$((240 * scale)), each on its own Xvfb, $rounds rounds"
last=$((${#binaries[@]} - 1))
for ((i = 0; i < ${#binaries[@]}; i++)); do
  if [ "${FLOOR:-1}" = 1 ] && [ "$i" = "$last" ]; then
    echo "  floor (a wake-up and an 8x8 put a frame): $(tr '\n' ' ' <"$work/samples$i")-> median $(median "$work/samples$i")"
    continue
  fi
  echo "  ${binaries[$i]}: $(tr '\n' ' ' <"$work/samples$i")-> median $(median "$work/samples$i")"
done
echo "their X servers:"
for ((i = 0; i < ${#binaries[@]}; i++)); do
  name=${binaries[$i]}
  [ "${FLOOR:-1}" = 1 ] && [ "$i" = "$last" ] && name=floor
  echo "  $name: $(tr '\n' ' ' <"$work/server$i")-> median $(median "$work/server$i")"
done
if [ "${FLOOR:-1}" = 1 ]; then
  echo "above the floor, paired by round:"
  for ((i = 0; i < last; i++)); do
    paste "$work/samples$i" "$work/samples$last" | awk '{ printf "%.3f\n", $1 - $2 }' >"$work/above$i"
    echo "  ${binaries[$i]}: $(tr '\n' ' ' <"$work/above$i")-> median $(median "$work/above$i")"
  done
fi
