#!/usr/bin/env bash
# The read cycle's cadence and cost: the simulated gateway at 115200 Bd, the
# headless monitor running for a while, the request starts taken from the
# simulator's trace.
#   bench/monitor_cadence.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=${1:-build}
seconds=${2:-60}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/in"
"$build/sim/veltrosa-gwsim" --link "$work/gw" --line-speed 115200 --trace "$work/trace" \
    < "$work/in" > "$work/sim.out" &
sim=$!
exec 3> "$work/in"
for _ in $(seq 50); do [ -e "$work/gw" ] && break; sleep 0.1; done

TIMEFORMAT='%U %S'
{ time "$build/cli/veltrosa-cli" monitor --port "$work/gw" --seconds "$seconds" --json \
      > "$work/monitor.out" 2> "$work/monitor.err"; } 2> "$work/cpu"
echo quit >&3

# Intervals between request starts, in trace order, then their median.
awk '$2 == "req" { if (n++) print $1 - last; last = $1 }' "$work/trace" > "$work/intervals"
median=$(sort -n "$work/intervals" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')

awk -v seconds="$seconds" -v base=100 -v median="$median" -v cpu="$(cat "$work/cpu")" '
$2 == "req" { t[n++] = $1 }
END {
    window = (seconds >= 120) ? 60000 : seconds * 1000 / 6
    first = 0; fc = 0; last = 0; lc = 0
    for (i = 1; i < n; i++) {
        if (t[i] - t[0] <= window) { first += t[i] - t[i - 1]; fc++ }
        if (t[n - 1] - t[i - 1] <= window) { last += t[i] - t[i - 1]; lc++ }
    }
    drift = last / lc - first / fc
    split(cpu, c, " ")
    share = (c[1] + c[2]) / seconds * 100
    printf "requests traced:                         %d over %.1f s\n", n, (t[n - 1] - t[0]) / 1000
    printf "median interval between request starts: %8.3f ms  (BaseInterval %d ms, %+.2f %%, target within 2 %%)  %s\n",
           median, base, (median - base) / base * 100, (median >= base * 0.98 && median <= base * 1.02) ? "met" : "MISSED"
    printf "mean interval, first %d s:                %8.3f ms\n", window / 1000, first / fc
    printf "mean interval, last %d s:                 %8.3f ms  (drift %+.3f ms, target none: within 0.5 %%)  %s\n",
           window / 1000, last / lc, drift, (drift <= base * 0.005 && drift >= -base * 0.005) ? "met" : "MISSED"
    printf "monitor CPU time:                        %8.2f s   (%.2f %% of one core, target at most 2 %%)  %s\n",
           c[1] + c[2], share, share <= 2 ? "met" : "MISSED"
}' "$work/trace"
