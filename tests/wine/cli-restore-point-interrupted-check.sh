#!/bin/bash
# `vorlisk-cli apply --restore-point` ended during its restore point's request, in a fresh prefix of
# its own whose System folder holds the stand-in SrClient.dll (fake_srclient.dll, loaded instead of
# Wine's own): it holds the request at a gate until the check opens it. CheckBox3 sets its value to
# 1; it starts at 7.
# - killed during the request: the creation frequency stays 0 and its record beside the journals
#   says what it was; the next `vorlisk-cli runs` puts it back exactly and deletes the record. Once
#   without the key (the key made for the request goes too), once with the frequency at 90.
# - changed by hand after the kill: `runs` leaves the value as it is and deletes the record.
# - Ctrl+C typed during the request (on a pseudo-terminal Wine gives the program a console and turns
#   ^C into CTRL_C_EVENT): it is heard at once, the request ends, the frequency goes back, and the run
#   stops before its first change with status 1.
# The box's value stays 7 throughout.
# usage: cli-restore-point-interrupted-check.sh VORLISK-CLI.EXE FAKE-SRCLIENT.DLL PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 fake=$2
export WINEPREFIX=$3
source "$here/../../scripts/prepare-prefix.sh"
source "$here/../../scripts/check-helpers.sh"

fresh_prefix
cp "$fake" "$WINEPREFIX/drive_c/windows/system32/srclient.dll" || { echo "FAIL: cannot place the stand-in"; exit 1; }
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;srclient=n"
gate=$work/gate
mkdir -p "$gate"
VORLISK_FAKE_SR_GATE=$(winpath "$gate")
export VORLISK_FAKE_SR_GATE

journals=$WINEPREFIX/drive_c/ProgramData/Vorlisk/Journal
record=$journals/restore-point.pending
box_key='HKLM\SOFTWARE\Policies\Microsoft\Windows\Windows Error Reporting'
sr_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\SystemRestore'
frequency=SystemRestorePointCreationFrequency

# A key's whole content (or its absence), to compare before and after.
snapshot() { run reg query "$1" 2>&1 | tr -d '\r'; echo "status ${PIPESTATUS[0]}"; }
frequency_now() { run reg query "$sr_key" /v $frequency 2>/dev/null | tr -d '\r' | awk -v v=$frequency '$1 == v { print $2 ":" $3 }'; }
box_is_seven() { run reg query "$box_key" /v DontSendAdditionalData 2>/dev/null | tr -d '\r' | grep -q '0x7$'; }
lock_gone() { [ ! -e "$journals/run.lock" ]; }
reached() { [ -e "$gate/reached" ]; }
open_gate() { touch "$gate/open"; }
close_gate() { rm -f "$gate/reached" "$gate/open"; }
# "ok" for a part of the check that added no failure since `failed` was FAILED-BEFORE.
part_ok() {  # FAILED-BEFORE WHAT
    [ "$failed" -eq "$1" ] && echo "ok: $2"
}

# Starts apply in the background and waits until its request is held at the gate; then the frequency
# is 0 and its record is there.
start_held_apply() {  # WHAT
    close_gate
    "$WINE64" "$exe" apply --restore-point --select CheckBox3 </dev/null >"$work/apply.out" 2>"$work/apply.err" &
    apply_pid=$!
    pids+=("$apply_pid")
    wait_for reached || { fail "$1: the request never reached the stand-in"; cat "$work/apply.err"; return 1; }
    [ "$(frequency_now)" = "REG_DWORD:0x0" ] || fail "$1: the frequency is not 0 during the request"
    [ -s "$record" ] || fail "$1: no record during the request"
}

kill_apply() {  # WHAT
    kill -KILL "$apply_pid" 2>/dev/null
    wait "$apply_pid" 2>/dev/null
    ended "$apply_pid"
    open_gate
    wait_for lock_gone || fail "$1: the killed run left its lock"
    [ "$(frequency_now)" = "REG_DWORD:0x0" ] || fail "$1: the kill left no 0 behind to put right"
}

reg add "$box_key" /v DontSendAdditionalData /t REG_DWORD /d 7 /f

# ---- killed during the request, then put back by the next start
killed() {  # WHAT
    local before failed_before=$failed
    before=$(snapshot "$sr_key")
    start_held_apply "$1" || return
    kill_apply "$1"
    cli runs >/dev/null || fail "$1: runs exited with $?"
    [ "$(snapshot "$sr_key")" = "$before" ] || { fail "$1: not put back:"; snapshot "$sr_key"; }
    [ ! -e "$record" ] || fail "$1: the record stays"
    box_is_seven || fail "$1: the box's value changed"
    part_ok "$failed_before" "killed, $1"
}
run reg delete "$sr_key" /f >/dev/null 2>&1
killed "no key before"
reg add "$sr_key" /v $frequency /t REG_DWORD /d 90 /f
killed "the frequency at 90"

# ---- changed by hand after the kill: left as it is
failed_before=$failed
start_held_apply "changed by hand" && {
    kill_apply "changed by hand"
    reg add "$sr_key" /v $frequency /t REG_DWORD /d 30 /f
    cli runs >/dev/null || fail "changed by hand: runs exited with $?"
    [ "$(frequency_now)" = "REG_DWORD:0x1e" ] || fail "changed by hand: the value was not left as set: $(frequency_now)"
    [ ! -e "$record" ] || fail "changed by hand: the record stays"
    part_ok "$failed_before" "changed by hand after the kill"
}

# ---- Ctrl+C typed during the request
reg add "$sr_key" /v $frequency /t REG_DWORD /d 90 /f
before=$(snapshot "$sr_key")
failed_before=$failed
close_gate
mkfifo "$work/keys"
script -qfec "\"$WINE64\" \"$exe\" apply --restore-point --select CheckBox3 >\"$work/ctrlc.out\" 2>\"$work/ctrlc.err\"" \
    /dev/null <"$work/keys" >/dev/null 2>&1 &
terminal=$!
pids+=("$terminal")
exec 7>"$work/keys"
if wait_for reached; then
    [ "$(frequency_now)" = "REG_DWORD:0x0" ] || fail "Ctrl+C: the frequency is not 0 during the request"
    printf '\003' >&7
    heard() { grep -q 'interrupted' "$work/ctrlc.err"; }
    wait_for heard || fail "Ctrl+C: not heard during the request"
else
    fail "Ctrl+C: the request never reached the stand-in"
fi
open_gate
wait "$terminal"
status=$?
ended "$terminal"
exec 7>&-
[ $status -eq 1 ] || fail "Ctrl+C: exit status $status, not 1"
expected_err=$'vorlisk-cli: the journal folder cannot be protected from other users: its file system keeps no access lists\nvorlisk-cli: interrupted: the run stops after the step under way\nvorlisk-cli: the run stopped at CheckBox3: interrupted'
[ "$(tr -d '\r' <"$work/ctrlc.err")" = "$expected_err" ] || { fail "Ctrl+C: stderr:"; cat "$work/ctrlc.err"; }
grep -q $'^CheckBox3\t.*\tstopped$' <(tr -d '\r' <"$work/ctrlc.out") || { fail "Ctrl+C: stdout:"; cat "$work/ctrlc.out"; }
[ "$(snapshot "$sr_key")" = "$before" ] || { fail "Ctrl+C: the frequency was not put back:"; snapshot "$sr_key"; }
[ ! -e "$record" ] || fail "Ctrl+C: the record stays"
box_is_seven || fail "Ctrl+C: the box's value changed"
part_ok "$failed_before" "Ctrl+C during the request"
exit $failed
