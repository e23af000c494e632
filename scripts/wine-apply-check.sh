#!/bin/bash
# End to end under Wine, in a fresh prefix of its own: `vorlisk-cli apply`, then `apply --undo`, for
# every box the catalogue holds except the two that end or restart the desktop shell (Wine's
# explorer.exe is its desktop and system tray: ending it takes the prefix's windows along, and
# `cmd /c explorer.exe` would never return there). Then every registry value that the two runs'
# plans write or delete must be exactly as their last step prescribes, and the hosts file must hold
# the telemetry block after the apply and be its old self again (CR LF line ends, plus the four
# empty lines around the block) after the undo.
# usage: wine-apply-check.sh VORLISK-CLI.EXE REGISTRY-EXPECTATIONS.EXE PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 checker=$2
export WINEPREFIX=$3
source "$here/prepare-prefix.sh"
source "$here/check-helpers.sh"

fresh_prefix

# A run must end with status 0, or with 1 where every failed step is one of the commands that Wine 8
# carries out without changing anything: `sc config` (Wine has none), `schtasks` (cannot change a
# task), `powercfg` (missing) and netsh's firewall rules (a stub). The run reads their targets back
# and finds them as they were; those failures, and only those, are accepted by name, and shown.
# Any other failed step (a command that could not start included), or an error that stopped the
# run, fails the check.
accepted='^RunHidden cmd\.exe /c (sc config|schtasks|powercfg|netsh advfirewall firewall) '
run_ok() {  # STATUS OUTPUT-FILE WHAT
    [ "$1" -eq 0 ] && return 0
    local steps
    steps=$(grep 'failed: ' "$2" | sed 's/.*failed: //; s/; /\n/g')
    if [ "$1" -eq 1 ] && [ -n "$steps" ] && ! grep -qvE "$accepted" <<<"$steps"; then
        echo "accepted: $3: commands that change nothing under Wine:"
        echo "$steps"
        return 0
    fi
    echo "FAIL: $3 exited with $1"
    [ -z "$steps" ] || { echo "not accepted:"; grep -vE "$accepted" <<<"$steps"; }
    return 1
}

select=$(run "$exe" list | cut -f1 | grep -vx -e CheckBox8 -e CheckBox112 | paste -sd, -)
[ -n "$select" ] || { echo "FAIL: the catalogue lists no box"; exit 1; }
echo "boxes: $select"

# Each plan is taken on this machine right before its run, so its conditions see what the run sees.
hosts=$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts
[ -f "$hosts" ] || { echo "FAIL: the prefix has no hosts file"; exit 1; }
# What the file must be after the undo: its lines with CR LF, then the four empty lines.
{ awk '{ sub(/\r$/, ""); printf "%s\r\n", $0 }' "$hosts"; printf '\r\n\r\n\r\n\r\n'; } >"$work/hosts.expected"
begin='# [BEGIN] Vorlisk - Block Microsoft Telemetry Hosts'
end='# [END] Vorlisk - Block Microsoft Telemetry Hosts'

run "$exe" plan --machine real --select "$select" >"$work/apply.plan" || { echo "FAIL: plan"; exit 1; }
run "$exe" apply --select "$select" >"$work/apply.out" 2>&1
status=$?
cat "$work/apply.out"
run_ok $status "$work/apply.out" apply || exit 1
"$WINE64" "$checker" <"$work/apply.plan" || { echo "FAIL: registry after apply"; exit 1; }
grep -qxF "$begin"$'\r' "$hosts" && grep -qxF "$end"$'\r' "$hosts" || { echo "FAIL: no block in the hosts file"; exit 1; }
[ "$(grep -c '^0\.0\.0\.0 ' "$hosts")" -eq 69 ] && [ "$(grep -c '^:: ' "$hosts")" -eq 69 ] ||
    { echo "FAIL: the hosts block does not hold 69 IPv4 and 69 IPv6 lines"; exit 1; }

run "$exe" plan --machine real --undo --select "$select" >"$work/undo.plan" || { echo "FAIL: plan --undo"; exit 1; }
run "$exe" apply --undo --select "$select" >"$work/undo.out" 2>&1
status=$?
cat "$work/undo.out"
run_ok $status "$work/undo.out" "apply --undo" || exit 1
cat "$work/apply.plan" "$work/undo.plan" | "$WINE64" "$checker" || { echo "FAIL: registry after undo"; exit 1; }
cmp "$hosts" "$work/hosts.expected" || { echo "FAIL: the hosts file after the undo is not its old self"; exit 1; }
echo "hosts file: block added, then removed"
