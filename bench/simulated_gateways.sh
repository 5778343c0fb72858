# Sourced by the bridge benches: COUNT simulated gateways in WORK (the default scenario,
# seeds 1 to COUNT, 115200 Bd), each given the further arguments with {} standing for
# its number. Sets gateway_arguments to the bridge's --gateway options (g1 ... gCOUNT)
# and adds the simulators to pids.
#   start_simulated_gateways BUILD WORK COUNT [SIMULATOR ARGUMENT ...]
start_simulated_gateways() {
    local build=$1 work=$2 count=$3
    shift 3
    gateway_arguments=()
    for i in $(seq "$count"); do
        "$build/sim/veltrosa-gwsim" --link "$work/gw$i" --seed "$i" --line-speed 115200 \
            "${@//\{\}/$i}" < /dev/null > /dev/null &
        pids+=("$!")
        gateway_arguments+=(--gateway "g$i=$work/gw$i")
    done
    for i in $(seq "$count"); do
        for _ in $(seq 50); do [ -e "$work/gw$i" ] && break; sleep 0.1; done
    done
}
