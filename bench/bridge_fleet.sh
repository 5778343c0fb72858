#!/usr/bin/env bash
# The bridge with a fleet: GATEWAYS simulated gateways (the default scenario each, at
# 115200 Bd) on one bridge process against mosquitto for SECONDS, watched by
# mosquitto_sub; then the broker stopped for 30 s and started again.
#   bench/bridge_fleet.sh [BUILD_DIR] [SECONDS] [GATEWAYS]
# Figures: the bridge's CPU and resident memory, telegram to delivery (from the bridge's
# taking the read cycle's reply, as its debug log tells, to the subscriber's receipt), lost
# telegrams (gaps in each channel's telegram counter), the read cycle's pacing while the
# broker is away, and the time to publish everything again once it is back.
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=$(realpath "${1:-build}")
seconds=${2:-300}
gateways=${3:-32}
outage=30
work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
# set_tcp_nodelay: the broker passes each message on at once, as a site's broker should.
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nset_tcp_nodelay true\n' "$port" > "$work/mosquitto.conf"
start_broker() { mosquitto -c "$work/mosquitto.conf" > "$work/mosquitto.out" 2>&1 & broker=$!; pids+=("$broker"); sleep 0.5; }
start_watch() {  # $1: file
    mosquitto_sub -p "$port" -v -F '%U %t %p' -t 'veltrosa/#' > "$1" 2>/dev/null & watcher=$!; pids+=("$watcher")
}

start_broker
. "$(dirname "$0")/simulated_gateways.sh"
start_simulated_gateways "$build" "$work" "$gateways" --trace "$work/trace{}"
arguments=(--broker "mqtt://127.0.0.1:$port" "${gateway_arguments[@]}")
start_watch "$work/steady.txt"
# Its debug log tells when each telegram went out, to the millisecond.
QT_LOGGING_RULES="veltrosa.bridge.debug=true" \
QT_MESSAGE_PATTERN='%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}' \
    "$build/bridge/veltrosa-bridge" "${arguments[@]}" 2> "$work/bridge.err" &
bridge=$!
pids+=("$bridge")
sleep 10  # the first full reads
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$bridge/stat"; }
ticks0=$(cpu_ticks)
t0=$(date +%s.%N)
sleep "$seconds"
ticks1=$(cpu_ticks)
t1=$(date +%s.%N)
rss_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$bridge/status")
kill "$watcher"

# The broker away for a while, then back with nothing retained.
outage_start=$(python3 -c 'import time; print(time.clock_gettime(time.CLOCK_MONOTONIC))')
kill "$broker"; wait "$broker" 2>/dev/null || true
sleep "$outage"
outage_end=$(python3 -c 'import time; print(time.clock_gettime(time.CLOCK_MONOTONIC))')
back=$(date +%s.%N)
start_broker
start_watch "$work/back.txt"
sleep 10
cp "$work/trace1" "$work/trace1.kept"  # its last request is 10 s after the outage

python3 - "$work" "$gateways" "$ticks0" "$ticks1" "$t0" "$t1" "$rss_kb" "$back" "$outage" <<'PY'
import glob, json, os, re, statistics, sys
from datetime import datetime
work, gateways = sys.argv[1], int(sys.argv[2])
ticks0, ticks1, t0, t1 = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
rss_mb = int(sys.argv[7]) / 1024
back, outage = float(sys.argv[8]), float(sys.argv[9])
hz = os.sysconf("SC_CLK_TCK")

def messages(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split(" ", 2)
            if len(parts) == 3:
                yield float(parts[0]), parts[1], parts[2]

taken = {}
for line in open(f"{work}/bridge.err", encoding="utf-8", errors="replace"):
    parts = line.split()
    if len(parts) == 4 and parts[1] == "telegram":
        taken[(parts[2], int(parts[3]))] = datetime.fromisoformat(parts[0]).timestamp()

latencies, last_counter, gaps, telegrams = [], {}, 0, 0
for received, topic, payload in messages(f"{work}/steady.txt"):
    if not re.fullmatch(r"veltrosa/g\d+/rx/\d+/state", topic) or not payload or received < t0:
        continue
    state = json.loads(payload)
    counter = state["counter"]
    if (topic, counter) not in taken:
        continue  # a state published again, not a telegram
    latencies.append((received - taken[(topic, counter)]) * 1000)
    telegrams += 1
    before = last_counter.get(topic)
    if before is not None and counter > before + 1:
        gaps += counter - before - 1
    last_counter[topic] = counter

cpu = (ticks1 - ticks0) / hz / (t1 - t0) * 100
latencies.sort()
p99 = latencies[int(len(latencies) * 0.99) - 1] if latencies else float("nan")

# Pacing: request starts of the first gateway, in the broker's outage and before it.
starts = [float(l.split()[0]) for l in open(f"{work}/trace1.kept") if " req " in l]
end = starts[-1] - 10_000   # the trace's clock is the simulator's; the outage ends 10 s before
during = [b - a for a, b in zip(starts, starts[1:]) if end - outage * 1000 <= a < end]
before = [b - a for a, b in zip(starts, starts[1:]) if end - outage * 2000 <= a < end - outage * 1000]
pacing = abs(statistics.median(during) / statistics.median(before) - 1) * 100 if during and before else float("nan")

# Everything again: each gateway's status and every channel state known before.
wanted = {t for _, t, p in messages(f"{work}/steady.txt") if p and (t.endswith("/state") or t.endswith("/status"))}
seen, done_at = set(), None
for received, topic, payload in messages(f"{work}/back.txt"):
    if topic in wanted:
        seen.add(topic)
        if seen >= wanted:
            done_at = received
            break
republish = done_at - back if done_at else float("nan")

def line(text, value, target, met):
    print(f"{text}: {value}  (target {target})  {'met' if met else 'MISSED'}")
line(f"bridge CPU, {gateways} gateways", f"{cpu:.1f} % of one core", "at most 25 %", cpu <= 25)
line("bridge resident memory, peak", f"{rss_mb:.1f} MB", "at most 200 MB", rss_mb <= 200)
print(f"telegram to delivery: median {statistics.median(latencies):.1f} ms, 90th {latencies[int(len(latencies) * 0.9)]:.1f} ms, longest {latencies[-1]:.1f} ms")
line(f"telegram to delivery, 99th percentile of {telegrams}", f"{p99:.1f} ms", "at most 20 ms", p99 <= 20)
line("telegrams lost (gaps in the channels' counters)", f"{gaps}", "none", gaps == 0)
line(f"read cycle pacing with the broker away {int(outage)} s", f"{pacing:.2f} % off", "within 2 %", pacing <= 2)
line("everything published again after the broker's return", f"{republish:.2f} s", "within 2 s", republish <= 2)
PY
