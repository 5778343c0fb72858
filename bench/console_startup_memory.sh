#!/usr/bin/env bash
# The console's start-up time (process start to the window on screen) and its
# resident memory while connected to the simulated gateway and polling.
#   bench/console_startup_memory.sh [BUILD_DIR] [POLL_SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=${1:-build}
poll=${2:-15}
work=$(mktemp -d)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"  # the user's own settings stay untouched
cleanup() {
  [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null
  [[ -n "${sim:-}" ]] && kill "$sim" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/commands"
"$build/sim/veltrosa-gwsim" --link "$work/gw" --trace "$work/trace" < "$work/commands" > /dev/null &
sim=$!
exec 3> "$work/commands"
for _ in $(seq 50); do [[ -e "$work/gw" ]] && break; sleep 0.1; done

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Start-up: three starts, the median.
times=()
for run in 1 2 3; do
  : > "$work/err"
  start=$(now_ms)
  VELTROSA_REPORT_SHOWN=1 "$build/app/veltrosa" --port "$work/gw" 2> "$work/err" &
  app=$!
  until grep -q "window shown" "$work/err"; do sleep 0.005; done
  times+=($(( $(now_ms) - start )))
  kill "$app"; wait "$app" 2>/dev/null || true; app=
done
startup=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)

# Memory: connected and polling for a while.
"$build/app/veltrosa" --port "$work/gw" --connect 2> "$work/err" &
app=$!
sleep "$poll"
rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$app/status")
requests=$(grep -c " req " "$work/trace" || true)

printf "start to first shown window, median of 3:   %6d ms   (target at most 1000 ms)  %s\n" \
  "$startup" "$([[ $startup -le 1000 ]] && echo met || echo MISSED)"
printf "resident memory, connected and polling %ds: %6.1f MB   (target at most 80 MB)   %s  (%d requests served)\n" \
  "$poll" "$(awk -v k="$rss_kb" 'BEGIN { print k / 1024 }')" "$([[ $rss_kb -le 81920 ]] && echo met || echo MISSED)" "$requests"
