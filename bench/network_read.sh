#!/usr/bin/env bash
# A 100-register read across the network: the simulated gateway at 115200 Bd served
# by ser2net on loopback, raw and with RFC 2217, against the same read on its
# pseudo-terminal directly. The figure is the read cycle's request-to-reply time as the
# Bus Traffic texts give it (median of the 100-register reads of a monitor run). The
# simulator's own Modbus TCP side, which has no line to pace it, is shown for reference.
#   bench/network_read.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=${1:-build}
seconds=${2:-20}
work=$(mktemp -d)
trap 'kill "$sim" "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
raw=$(free_port)
telnet=$(free_port)

"$build/sim/veltrosa-gwsim" --link "$work/gw" --empty --line-speed 115200 --tcp 0 < /dev/null > "$work/sim.out" &
sim=$!
for _ in $(seq 50); do [ -e "$work/gw" ] && break; sleep 0.1; done
cat > "$work/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw
  connector: serialdev,$work/gw,115200n81,local
connection: &telnet
  accepter: telnet(rfc2217),tcp,127.0.0.1,$telnet
  connector: serialdev,$work/gw,115200n81,local
YAML
ser2net -c "$work/ser2net.yaml" -n -d -P "$work/ser2net.pid" > "$work/ser2net.out" 2>&1 &
server=$!
sleep 1

median_reply() {
    "$build/cli/veltrosa-cli" monitor --port "$1" --seconds "$seconds" --traffic 2> /dev/null |
        awk '$2 == "RX" && /100 registers/ { print $3 }' | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

direct=$(median_reply "$work/gw")
through_raw=$(median_reply "tcp://127.0.0.1:$raw")
through_telnet=$(median_reply "rfc2217://127.0.0.1:$telnet")
for kind in raw telnet; do
    value=$([ $kind = raw ] && echo "$through_raw" || echo "$through_telnet")
    awk -v d="$direct" -v n="$value" -v kind="$kind" 'BEGIN {
        ratio = n / d
        printf "100-register read through ser2net (%s): %5.1f ms against %5.1f ms on the line itself: %.2f x  (target at most 1.2 x)  %s\n",
               kind == "raw" ? "tcp" : "rfc2217", n, d, ratio, ratio <= 1.2 ? "met" : "MISSED"
    }'
done
over_modbus_tcp=$(median_reply "$(sed -n 2p "$work/sim.out")")
awk -v t="$over_modbus_tcp" 'BEGIN {
    printf "100-register read over Modbus TCP (the simulator\x27s, unpaced): %s  (for reference)\n",
           t < 1 ? "under 1 ms" : sprintf("%.0f ms", t)
}'
