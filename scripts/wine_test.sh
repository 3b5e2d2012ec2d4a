#!/usr/bin/env bash
# Runs one Winelib test program under wine inside its own Xvfb, in the
# build's wine prefix, and leaves no wine or X process behind.
#   wine_test.sh PROGRAM.exe.so [ARGS...]
# The exit code is the program's (0 passes). Screenshots a test takes go to
# $TARVO_SCREENSHOT_DIR (default $TARVO_BINARY_DIR/screenshots).
set -uo pipefail
prog=$1; shift
export WINEPREFIX=${WINEPREFIX:?WINEPREFIX must be set}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${TARVO_BINARY_DIR:-}" ]; then
  export TARVO_SCREENSHOT_DIR=${TARVO_SCREENSHOT_DIR:-$TARVO_BINARY_DIR/screenshots}
fi
timeout_s=${TARVO_WINE_TIMEOUT:-240}
mkdir -p "$WINEPREFIX"

tmp=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "${DISPLAY:-}" ]; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb chooses a free display itself and writes its number to fd 3, so runs
# in parallel (other build directories) never race for a display number.
unset DISPLAY
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r -t 30 display <"$tmp/display"; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$display

# One-time prefix set-up, shared by all tests of this build directory. The
# virtual desktop gives windows their frames without a window manager, and
# spares every hidden window wine's wait for a window manager to withdraw it.
ready=$WINEPREFIX/.tarvo-ready-2
( flock 9
  if [ ! -f "$ready" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    touch "$ready"
  fi
) 9>"$WINEPREFIX/../wineprefix.lock"

timeout --kill-after=10 "$timeout_s" wine "$prog" "$@"
rc=$?
if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
  echo "wine_test.sh: $prog did not finish within ${timeout_s} s" >&2
fi
exit $rc
