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

# The sleeper marks the file once it runs in the prefix: a program still starting when the reboot
# comes would outlive it, however long a fixed pause had been.
running=$WINEPREFIX/drive_c/sleeper-running.txt
rm -f "$running"
"$WINE64" "$helper" running 'C:\sleeper-running.txt' 600000 </dev/null >/dev/null 2>&1 &
sleeper=$!
# Bounds only keep a broken run from hanging the check.
for _ in $(seq 1 600); do
    [ -f "$running" ] && break
    kill -0 $sleeper 2>/dev/null || break
    sleep 0.1
done
[ -f "$running" ] || { kill $sleeper 2>/dev/null; echo "FAIL: the sleeper did not start"; exit 1; }
"$WINE64" "$probe" </dev/null
echo "probe ended with $?"
for _ in $(seq 1 600); do
    kill -0 $sleeper 2>/dev/null || { echo "the forced reboot ended the prefix's programs"; exit 0; }
    sleep 0.1
done
kill $sleeper 2>/dev/null
echo "FAIL: the sleeper survived ExitWindows"
exit 1
