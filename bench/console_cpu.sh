#!/usr/bin/env bash
# The console's CPU while it polls the simulated gateway at 115200 Bd: its share of
# one core over a while on each page, and with the window away (unmapped, as a
# minimized window is). The headless monitor runs the same read cycle against a
# simulator of its own meanwhile, measured over the same seconds: a virtual
# machine's noise shows in both, and the target is the monitor's figure plus a
# margin: 1 point on a page, 0.5 point unmapped. On a virtual display (DISPLAY_NUMBER,
# :96 unless set); Xvfb and xdotool are installed on first use.
# PAGES (positions in the tabs, "minimized" for the unmapped window) measures only
# those, in that order; ROUNDS=N goes through them N times, interleaved, and ends
# with each page's median difference from the monitor.
#   [DISPLAY_NUMBER=:N] [PAGES="..."] [ROUNDS=N] bench/console_cpu.sh [BUILD_DIR] [SECONDS_PER_PAGE]
set -euo pipefail
source "$(dirname "$0")/../scripts/script-usage"
show_usage_on_help "$@"
build=${1:-build}
seconds=${2:-60}
scripts/install-deps --screenshot > /dev/null

work=$(mktemp -d)
display=${DISPLAY_NUMBER:-:96}
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/Kelvora"
Xvfb "$display" -screen 0 1440x860x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
cleanup() {
  [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null
  [[ -n "${sim:-}" ]] && kill "$sim" 2>/dev/null
  [[ -n "${monitor:-}" ]] && kill "$monitor" 2>/dev/null
  [[ -n "${monitor_sim:-}" ]] && kill "$monitor_sim" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/commands"
"$build/sim/veltrosa-gwsim" --link "$work/gw" --line-speed 115200 --seed 7 \
    < "$work/commands" > /dev/null &
sim=$!
exec 3> "$work/commands"
mkfifo "$work/monitor_commands"
"$build/sim/veltrosa-gwsim" --link "$work/gw2" --line-speed 115200 --seed 7 \
    < "$work/monitor_commands" > /dev/null &
monitor_sim=$!
exec 4> "$work/monitor_commands"
for _ in $(seq 50); do [[ -e "$work/gw" && -e "$work/gw2" ]] && break; sleep 0.1; done

# Run time in ns, summed over the process's threads, from the scheduler's own
# account: the tick-sampled times of /proc/PID/stat overcharge a program whose
# wakeups keep step with the timer tick, as a polling loop's do.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }

share() { awk -v ns="$1" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * ns / 1e9 / s }'; }

# One run of the console on a page (its position in the tabs), or unmapped: the
# CPU share of one core over the measured seconds, after the first full read, and
# the monitor's over the same seconds.
measure() {
  local page=$1 away=$2
  printf '[Main]\nWidth=1372\nHeight=766\nLeft=30\nTop=40\nState=0\nTableIndex=%s\n' "$page" \
    > "$XDG_CONFIG_HOME/Kelvora/Veltrosa.conf"
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/app/veltrosa" --port "$work/gw" --connect \
      > /dev/null 2>&1 &
  app=$!
  "$build/cli/veltrosa-cli" monitor --port "$work/gw2" --seconds $((seconds + 10)) > /dev/null 2>&1 &
  monitor=$!
  sleep 5
  if [[ $away == yes ]]; then
    DISPLAY=$display xdotool search --pid "$app" --onlyvisible --name Veltrosa windowunmap \
        > /dev/null 2>&1 || true
    sleep 1
  fi
  local before after monitor_before monitor_after
  before=$(run_ns "$app")
  monitor_before=$(run_ns "$monitor")
  sleep "$seconds"
  after=$(run_ns "$app")
  monitor_after=$(run_ns "$monitor")
  kill "$app" "$monitor"; wait "$app" "$monitor" 2>/dev/null || true; app= monitor=
  echo "$(share $((after - before))) $(share $((monitor_after - monitor_before)))"
}

# One line: the console's share, the monitor's over the same seconds, and the
# target, the monitor's share plus the margin in points.
report() {
  local name=$1 margin=$3 console monitor
  read -r console monitor <<< "$2"
  awk -v name="$name:" -v c="$console" -v m="$monitor" -v margin="$margin" -v s="$seconds" 'BEGIN {
    target = m + margin
    printf "console CPU, %-18s %5.2f %% of one core over %ds, monitor %4.2f %%, target at most %4.2f %% (monitor + %s point)  %s\n",
      name, c, s, m, target, margin, (c <= target + 1e-9) ? "met" : "MISSED"
  }'
}

pages=("Communication" "Rx Channels" "Rx Channels Raw" "Tx Channels" "Telegram Log"
       "Gateway Settings" "Bus Traffic")
declare -A differences margins
for ((round = 1; round <= ${ROUNDS:-1}; round++)); do
  for page in ${PAGES:-"${!pages[@]}" minimized}; do
    if [[ $page == minimized ]]; then
      name=minimized margin=0.5 figures=$(measure 1 yes)
    else
      name=${pages[$page]} margin=1 figures=$(measure "$page" no)
    fi
    report "$name" "$figures" "$margin"
    differences[$name]+="$(awk -v f="$figures" 'BEGIN { split(f, v, " "); print v[1] - v[2] }') "
    margins[$name]=$margin
  done
done

# With ROUNDS above 1, the verdict per page is the median of its differences: a
# virtual machine's noise moves single runs by a point and more, either way.
if ((${ROUNDS:-1} > 1)); then
  for name in "${!differences[@]}"; do
    echo "${differences[$name]}" | tr ' ' '\n' | grep -v '^$' | sort -g |
      awk -v name="$name:" -v margin="${margins[$name]}" -v r="$ROUNDS" '
        { d[NR] = $1 }
        END {
          median = (NR % 2) ? d[(NR + 1) / 2] : (d[NR / 2] + d[NR / 2 + 1]) / 2
          printf "median over %d rounds, %-18s console %+5.2f points against the monitor (target at most %+.1f)  %s\n",
            r, name, median, margin, (median <= margin + 1e-9) ? "met" : "MISSED"
        }'
  done
fi
