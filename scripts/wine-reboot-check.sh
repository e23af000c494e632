#!/bin/bash
# ExitWindows(EWX_REBOOT | EWX_FORCE) under Wine ends every process of the prefix, the caller
# included, so it runs in a prefix of its own: a long-running program there must be ended by it.
# The program itself restarts with EWX_FORCEIFHUNG (0x12), which lets programs save; Wine returns TRUE
# for that and ends nothing, so it would show nothing here. The probe keeps EWX_FORCE to see that our
# ExitWindows, with the shutdown privilege the program's start enables, reaches the system at all.
# usage: wine-reboot-check.sh HELPER.EXE EXIT-WINDOWS-PROBE.EXE PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
helper=$1 probe=$2
export WINEPREFIX=$3
source "$here/prepare-prefix.sh"
trap end_server EXIT
wine_prefix_ready

"$WINE64" "$helper" sleep 60000 'C:\sleeper-finished.txt' </dev/null >/dev/null 2>&1 &
sleeper=$!
sleep 2
kill -0 $sleeper 2>/dev/null || { echo "FAIL: the sleeper did not start"; exit 1; }
"$WINE64" "$probe" </dev/null
echo "probe ended with $?"
for _ in $(seq 1 100); do
    kill -0 $sleeper 2>/dev/null || { echo "the forced reboot ended the prefix's programs"; exit 0; }
    sleep 0.1
done
kill $sleeper 2>/dev/null
echo "FAIL: the sleeper survived ExitWindows"
exit 1
