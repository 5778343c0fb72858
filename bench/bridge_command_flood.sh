#!/usr/bin/env bash
# A flood of send commands: GATEWAYS simulated gateways (default scenario, 115200 Bd) on
# one bridge with --allow-commands against mosquitto; for SECONDS, RATE commands a
# second (each with its transaction) go to Tx channel 3 of the first gateway.
#   bench/bridge_command_flood.sh [BUILD_DIR] [SECONDS] [GATEWAYS] [RATE]
# Figures: telegrams lost (gaps in the channels' telegram counters) on the flooded
# gateway and on the others, the results (acknowledged, refused as busy, other; each
# command answered exactly once), and the bridge's resident memory over the run.
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=$(realpath "${1:-build}")
seconds=${2:-60}
gateways=${3:-8}
rate=${4:-100}
work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nset_tcp_nodelay true\n' "$port" > "$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" > "$work/mosquitto.out" 2>&1 & pids+=("$!")
sleep 0.5
. "$(dirname "$0")/simulated_gateways.sh"
start_simulated_gateways "$build" "$work" "$gateways"
arguments=(--broker "mqtt://127.0.0.1:$port" --allow-commands "${gateway_arguments[@]}")
mosquitto_sub -p "$port" -v -F '%U %t %p' -t 'veltrosa/+/rx/+/state' -t 'veltrosa/+/result' \
    > "$work/watch.txt" 2>/dev/null & pids+=("$!")
"$build/bridge/veltrosa-bridge" "${arguments[@]}" 2> "$work/bridge.err" &
bridge=$!
pids+=("$bridge")
sleep 10  # the first full reads
start=$(date +%s.%N)
rss() { awk '/VmRSS/ { print $2 }' "/proc/$bridge/status"; }
echo "$(rss)" > "$work/rss.txt"
python3 - "$seconds" "$rate" <<'PY' | mosquitto_pub -p "$port" -t veltrosa/g1/tx/3/send -l &
import sys, time
seconds, rate = float(sys.argv[1]), float(sys.argv[2])
start = time.monotonic()
n = 0
while (now := time.monotonic()) < start + seconds:
    due = start + n / rate
    if due > now:
        time.sleep(due - now)
    print('{"transaction":"c%d"}' % n, flush=True)
    n += 1
PY
flood=$!
for _ in $(seq $((seconds / 5))); do sleep 5; rss >> "$work/rss.txt"; done
wait "$flood" || true
sleep 10  # the queue runs dry
end=$(date +%s.%N)
rss >> "$work/rss.txt"

python3 - "$work" "$start" "$end" "$gateways" <<'PY'
import json, re, sys
from collections import Counter
work, start, end, gateways = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
last, lost, heard = {}, Counter(), Counter()
results, outcomes = Counter(), Counter()
for line in open(f"{work}/watch.txt", encoding="utf-8", errors="replace"):
    parts = line.rstrip("\n").split(" ", 2)
    if len(parts) != 3 or not parts[2]:
        continue
    received, topic, payload = float(parts[0]), parts[1], parts[2]
    gateway = topic.split("/")[1]
    if topic.endswith("/result"):
        result = json.loads(payload)
        results[result.get("transaction")] += 1
        outcomes["acknowledged" if result["ok"] else
                 "busy" if result.get("error", "").startswith("busy") else "other"] += 1
        continue
    if not start <= received <= end:
        continue
    counter = json.loads(payload)["counter"]
    before = last.get(topic)
    if before is not None and counter > before:
        heard[gateway] += 1
        lost[gateway] += counter - before - 1
    last[topic] = counter
def share(names):
    l = sum(lost[g] for g in names); h = sum(heard[g] for g in names)
    return l, h, 100 * l / (l + h) if l + h else 0.0
l1, h1, p1 = share(["g1"])
lo, ho, po = share([f"g{i}" for i in range(2, gateways + 1)])
rss = [int(x) / 1024 for x in open(f"{work}/rss.txt").read().split()]
twice = sum(1 for n in results.values() if n > 1)
print(f"command flood, {gateways} gateways: telegrams lost on the flooded gateway {l1} of {l1 + h1} ({p1:.2f} %); target at most 2 %")
print(f"command flood: telegrams lost on the others {lo} of {lo + ho} ({po:.2f} %); target 0")
print(f"command flood: results {dict(outcomes)}, commands answered twice {twice}; target every command once")
print(f"command flood: bridge resident memory {rss[0]:.1f} MB before, {max(rss):.1f} MB at most, {rss[-1]:.1f} MB after; target flat")
PY
