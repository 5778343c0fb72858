#!/usr/bin/env bash
# The fault-matrix soak (see bench/soak.cpp): every fault of the simulator in
# turn, a minute each, against the headless console at 115200 Bd.
#   bench/soak.sh MINUTES [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
minutes=${1:-30}
build=${2:-build}
cmake --build "$build" --target soak >/dev/null
exec "$build/bench/soak" "$minutes"
