#!/usr/bin/env bash
# Runs one Winelib test program under wine inside its own Xvfb, in the
# build's wine prefix, and leaves no wine or X process behind.
#   wine_test.sh PROGRAM.exe.so [ARGS...]
set -uo pipefail
prog=$1; shift
export WINEPREFIX=${WINEPREFIX:?WINEPREFIX must be set}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
inner=$(mktemp)
cat > "$inner" <<'INNER'
set -uo pipefail
prog=$1; shift
( flock 9
  if [ ! -f "$WINEPREFIX/.tarvo-ready" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tarvo-ready"
  fi
) 9>"$WINEPREFIX/../wineprefix.lock"
wine "$prog" "$@"
rc=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
exit $rc
INNER
xvfb-run -a -s "-screen 0 1024x768x24" bash "$inner" "$prog" "$@"
rc=$?
rm -f "$inner"
exit $rc
