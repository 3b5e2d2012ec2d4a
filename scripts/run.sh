#!/usr/bin/env bash
# Builds Tarvo and tarvo-sim, starts the simulator with a device profile on a
# loopback port and starts Tarvo under wine against it.
#   scripts/run.sh [PROFILE] [PORT]     (defaults: am3440-a 16161)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
profile=${1:-am3440-a}
port=${2:-16161}
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
build=${TARVO_BUILD_DIR:-$top/build}
rundir=$build/run
mkdir -p "$rundir"
export WINEPREFIX=${WINEPREFIX:-$rundir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}

"$build/sim/tarvo-sim" --port "$port" --profile "$profile" --log "$rundir/sim-requests.log" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT

cat > "$rundir/simulator.lcf" <<LCF
# Device configuration for the local simulator
hostname 127.0.0.1:$port
snmp 1
get_community "public"
set_community "private"
LCF

# Prefix set-up and the program run in one X session: a wineserver started
# without a display would keep a desktop that has no driver. A wine virtual
# desktop gives the windows their frames even without a window manager.
lcf=$rundir/simulator.lcf
inner='
  if [ ! -f "$WINEPREFIX/.tarvo-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wine reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f >/dev/null 2>&1 || true
    wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 1024x768 /f >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.tarvo-ready"
  fi
  wine "$1" "$(winepath -w "$2")"
  wineserver -w
'
wineserver -k 2>/dev/null || true
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: running Tarvo inside Xvfb"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$inner" run "$build/tarvo.exe.so" "$lcf"
else
  bash -c "$inner" run "$build/tarvo.exe.so" "$lcf"
fi
