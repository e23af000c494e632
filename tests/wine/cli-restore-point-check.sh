#!/bin/bash
# `vorlisk-cli apply --restore-point` where no restore point can be created: Wine refuses every
# request, and with srclient switched off the library does not even load. Either way the run must
# stop before any change: status 1, the reason on stderr (after the note that Wine's file system
# cannot protect the journal folder), nothing on stdout, the box's registry value untouched and the
# restore-frequency key exactly as before (absent, or with its value).
# usage: cli-restore-point-check.sh VORLISK-CLI.EXE   (VORLISK_WINEPREFIX: the tests' warm prefix)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1
export WINEPREFIX=${VORLISK_WINEPREFIX:?}
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CheckBox3 sets this value to 1; it starts at 7 here.
box_key='HKLM\SOFTWARE\Policies\Microsoft\Windows\Windows Error Reporting'
box_value=DontSendAdditionalData
sr_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\SystemRestore'
expected_err='vorlisk-cli: the journal folder cannot be protected from other users: its file system keeps no access lists
vorlisk-cli: the restore point could not be created; nothing was changed'

reg() { "$WINE64" reg "$@" </dev/null >/dev/null 2>&1; }
# A key's whole content (or its absence), to compare before and after.
snapshot() { "$WINE64" reg query "$1" </dev/null 2>&1 | tr -d '\r'; echo "status ${PIPESTATUS[0]}"; }

failed=0
check() {  # WHAT DLL-OVERRIDES
    reg add "$box_key" /v "$box_value" /t REG_DWORD /d 7 /f || { echo "FAIL: cannot prepare $box_key"; exit 1; }
    snapshot "$sr_key" >"$work/sr.before"
    snapshot "$box_key" >"$work/box.before"
    WINEDLLOVERRIDES=$2 "$WINE64" "$exe" apply --restore-point --select CheckBox3 \
        </dev/null >"$work/out" 2>"$work/err"
    local status=$?
    local ok=1
    [ $status -eq 1 ] || { echo "FAIL: $1: exit status $status, not 1"; ok=0; }
    [ "$(tr -d '\r' <"$work/err")" = "$expected_err" ] || { echo "FAIL: $1: stderr:"; cat "$work/err"; ok=0; }
    [ ! -s "$work/out" ] || { echo "FAIL: $1: stdout is not empty:"; cat "$work/out"; ok=0; }
    snapshot "$box_key" | cmp -s - "$work/box.before" || { echo "FAIL: $1: $box_key changed"; ok=0; }
    snapshot "$sr_key" | cmp -s - "$work/sr.before" || { echo "FAIL: $1: $sr_key not put back:"; snapshot "$sr_key"; ok=0; }
    [ $ok -eq 1 ] && echo "ok: $1" || failed=1
}

reg delete "$sr_key" /f
check "the service refuses, no frequency key" "$WINEDLLOVERRIDES"
reg add "$sr_key" /v SystemRestorePointCreationFrequency /t REG_DWORD /d 90 /f
check "the service refuses, frequency 90" "$WINEDLLOVERRIDES"
check "no restore library" "mscoree,mshtml,srclient=;winedbg.exe=d"
reg delete "$sr_key" /f
reg delete "$box_key" /v "$box_value" /f
exit $failed
