#!/bin/bash
# start PREFIX: creates the prefix if needed and keeps one wineserver running, so each test starts
#   in a tenth of a second and no Wine service holds CTest's output pipe.
# stop PREFIX: ends that prefix's wineserver and everything that runs in it.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=${1:?start or stop}
export WINEPREFIX=${2:?prefix}
source "$here/wine-env.sh"
case $action in
start)
    wine_prefix_ready
    # Persistent, but not for ever: a server left behind by an interrupted run goes away by itself.
    "$WINESERVER" -p600 </dev/null >/dev/null 2>&1
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
stop)
    "$WINESERVER" -k </dev/null >/dev/null 2>&1
    exit 0
    ;;
*)
    echo "wine-server.sh: unknown action $action" >&2
    exit 2
    ;;
esac
