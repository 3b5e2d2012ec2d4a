#!/usr/bin/env bash
# Runs a command while tarvo-sim serves a device profile on a free loopback
# port, with a matching SNMPv1 device configuration file.
#   with_sim.sh TARVO-SIM PROFILE COMMAND [ARGS...]
# The command sees TARVO_SIM_PORT, TARVO_SIM_LOG (request log),
# TARVO_SIM_LCF (the device configuration file) and TARVO_SIM_CONTROL (the
# fault-rule file the simulator re-reads; absent, no faults); its exit code
# is returned.
set -uo pipefail
sim_bin=$1; profile=$2; shift 2
tmp=$(mktemp -d)
sim=
cleanup() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

for attempt in 1 2 3; do
  port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkfifo "$tmp/out.$attempt"
  # With TARVO_SIM_TFTP=1 the simulated device's TFTP client talks to a
  # free port of its own (TARVO_SIM_TFTP_PORT) and keeps what it fetched in
  # TARVO_SIM_TFTP_STORE.
  extra=()
  if [ "${TARVO_SIM_TFTP:-0}" = 1 ]; then
    tport=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    extra=(--param "tftp_port=$tport" --param "tftp_store=$tmp/stored.bin" --param "tftp_wait_ms=500")
    export TARVO_SIM_TFTP_PORT=$tport TARVO_SIM_TFTP_STORE=$tmp/stored.bin
  fi
  "$sim_bin" --port "$port" --profile "$profile" --log "$tmp/requests.log" --control "$tmp/faults" "${extra[@]}" >"$tmp/out.$attempt" 2>"$tmp/sim.err" &
  sim=$!
  if read -r -t 10 line <"$tmp/out.$attempt" && [ "$line" = "ready $port" ]; then
    break
  fi
  kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; sim=
done
if [ -z "$sim" ]; then
  echo "with_sim.sh: tarvo-sim did not start" >&2
  cat "$tmp/sim.err" >&2
  exit 1
fi

cat > "$tmp/device.lcf" <<LCF
hostname 127.0.0.1:$port
snmp 1
get_community "public"
set_community "private"
LCF
export TARVO_SIM_PORT=$port TARVO_SIM_LOG=$tmp/requests.log TARVO_SIM_LCF=$tmp/device.lcf TARVO_SIM_CONTROL=$tmp/faults
"$@"
