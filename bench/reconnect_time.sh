#!/usr/bin/env bash
# Reconnect after the port returns: the simulated gateway's line is unplugged
# and plugged again while the headless monitor runs with --reconnect; the time
# from each plug to the first reply the gateway gives after it, from the
# simulator's trace. Target: at most 1 s plus one read interval (100 ms).
#   bench/reconnect_time.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=${1:-build}
rounds=${2:-5}
work=$(mktemp -d)
trap 'kill "$sim" "$monitor" 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/in"
"$build/sim/veltrosa-gwsim" --link "$work/gw" --trace "$work/trace" < "$work/in" > "$work/sim.out" &
sim=$!
exec 3> "$work/in"
for _ in $(seq 50); do [ -e "$work/gw" ] && break; sleep 0.1; done

"$build/cli/veltrosa-cli" monitor --port "$work/gw" --reconnect --json \
    --seconds $((rounds * 4 + 4)) > "$work/monitor.out" 2> "$work/monitor.err" &
monitor=$!
sleep 2
for _ in $(seq "$rounds"); do
    echo unplug >&3
    sleep 1.5
    echo plug >&3
    sleep 2.5
done
wait "$monitor" || true
echo quit >&3

awk '
$2 == "plug" { plugged = $1; waiting = 1 }
waiting && $2 == "rep" && $6 == "ok" { d = $1 - plugged; n++; sum += d; if (d > max) max = d; waiting = 0 }
END {
    target = 1100
    printf "reconnects measured:                     %d\n", n
    printf "plug to first reply, mean                %9.1f ms\n", sum / n
    printf "plug to first reply, worst              %9.1f ms  (target at most %d ms)  %s\n",
           max, target, (max <= target) ? "met" : "MISSED"
}' "$work/trace"
grep -c '"state":"connected"' "$work/monitor.out" | sed 's/^/link events "connected":                 /'
