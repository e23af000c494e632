#!/bin/bash
# Runs one menus test program under Wine in a fresh prefix of its own (prepared as for the GUI
# tests: fonts, Wine's own title bars) on an Xvfb display of its own.
# Usage: run-menus-tests.sh PROGRAM WORK
set -u
program=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
source "$here/prepare-prefix.sh"
export WINEPREFIX=$work/wineprefix

XVFB_PID=
cleanup() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT

# Xvfb with -displayfd tells its number once it accepts clients: Wine never meets a display that
# is not ready yet (its desktop would then stay without one for the whole session).
start_own_xvfb() {
    local fifo=$work/xvfb-display
    rm -f "$fifo" && mkfifo "$fifo" || return 1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    read -r -t 30 number <"$fifo" || return 1
    rm -f "$fifo"
    export DISPLAY=":$number"
}

"$WINESERVER" -k </dev/null >/dev/null 2>&1
rm -rf "$WINEPREFIX"
mkdir -p "$work"
prepare_prefix
# Preparing ran Wine without a display; that session (its desktop included) must end first, or
# every window of the test would go to a desktop that has none.
"$WINESERVER" -k </dev/null >/dev/null 2>&1
"$WINESERVER" -w </dev/null >/dev/null 2>&1
start_own_xvfb || { echo "no X display" >&2; exit 1; }
"$WINESERVER" -p </dev/null >/dev/null 2>&1
"$WINE64" cmd /c exit </dev/null >/dev/null 2>&1
"$WINE64" "$program" </dev/null
