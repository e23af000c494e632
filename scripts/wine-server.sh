#!/bin/bash
# start PREFIX: creates the prefix if needed and keeps one wineserver running, so each test starts
#   in a tenth of a second and no Wine service holds CTest's output pipe.
# stop PREFIX: ends that prefix's wineserver and everything that runs in it.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=${1:?start or stop}
export WINEPREFIX=${2:?prefix}
source "$here/prepare-prefix.sh"
case $action in
start)
    wine_prefix_ready
    warm_server
    ;;
stop)
    end_server
    ;;
*)
    echo "wine-server.sh: unknown action $action" >&2
    exit 2
    ;;
esac
