#!/bin/bash
# `vorlisk-cli status` under Wine, in a fresh prefix of its own, against what `apply` really left:
# the registry-only tweaks (every call of their plan on this prefix a registry write or delete, a
# query or a pause) and the hosts tweak CheckBox12 are applied, then each reads `applied` (exit 0);
# one value of a two-value tweak is changed by hand (other data, then another type): `partly`
# (exit 1); after the undo, `status --undo` reads `applied` for each and `status` reads
# `not-applied`, except `partly` where the undo leaves part of what the apply wrote (exit 1). The hosts block reads
# present, then absent. Finally every one of the 144 tweaks can be read.
# usage: wine-status-check.sh VORLISK-CLI.EXE PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1
export WINEPREFIX=$2
source "$here/prepare-prefix.sh"
source "$here/check-helpers.sh"

fresh_prefix

# The undo of these leaves part of what the apply wrote: after the undo, `status` reads them
# `partly`. CheckBox143's undo puts the sleep timeout back, but leaves the hibernation timeout at 0
# and the same power scheme active.
undo_keeps=" CheckBox143 "

# expect_status WHAT WANTED-STATUS OUTPUT-FILE STATUS: the exit status and nothing on stderr.
expect_status() {
    [ "$4" -eq "$2" ] || fail "$1: exit status $4, not $2"
    [ ! -s "$work/err" ] || { fail "$1: stderr:"; cat "$work/err"; }
}
# every_state WHAT FILE STATE: every tweak line of the status output reads STATE.
every_state() {
    local wrong
    wrong=$(grep -v $'^\t' "$2" | awk -F'\t' -v s="$3" '$2 != s')
    [ -z "$wrong" ] || { fail "$1: not $3:"; echo "$wrong"; }
}

cli plan --machine real --select all >"$work/plan" || { echo "FAIL: plan"; exit 1; }
select=$(awk -F'\t' -f "$here/registry-only-tweaks.awk" "$work/plan")
[ -n "$select" ] || { echo "FAIL: no registry-only tweak in the plan"; exit 1; }
select="$select,CheckBox12"
count=$(echo "$select" | tr ',' '\n' | wc -l)
echo "tweaks: $count ($select)"

# ---- applied
cli apply --select "$select" >"$work/apply.out"
status=$?
[ $status -eq 0 ] || { cat "$work/apply.out" "$work/err"; echo "FAIL: apply exited with $status"; exit 1; }
cli status --select "$select" --steps >"$work/applied"
expect_status "status after apply" 0 "$work/applied" $?
every_state "status after apply" "$work/applied" applied
[ "$(grep -vc $'^\t' "$work/applied")" -eq "$count" ] || fail "status after apply: not one line per tweak"
grep -q $'^\t' "$work/applied" && ! grep $'^\t' "$work/applied" | grep -qv $'\tyes$' ||
    fail "status --steps after apply: a target that does not hold"
grep -qxF $'\thosts\t-\t-\t-\tpresent\tpresent\tyes' "$work/applied" || fail "the hosts block does not read present"
echo "after apply: $count tweaks applied"

# ---- partly: CheckBox37 writes DeferUpgrade below two keys
policy='HKLM\SOFTWARE\Policies\Microsoft\Windows\WindowsUpdate'
reg add "$policy" /v DeferUpgrade /t REG_DWORD /d 0 /f
cli status --select CheckBox37 --steps >"$work/partly"
expect_status "one of two values changed" 1 "$work/partly" $?
every_state "one of two values changed" "$work/partly" partly
grep -qF $'\tDeferUpgrade\tREG_DWORD:0\tREG_DWORD:1\tno' "$work/partly" || fail "the changed value's line"
reg add "$policy" /v DeferUpgrade /t REG_SZ /d 1 /f
cli status --select CheckBox37 --steps >"$work/other-type"
expect_status "a value of another type" 1 "$work/other-type" $?
every_state "a value of another type" "$work/other-type" partly
grep -qF $'\tDeferUpgrade\tREG_SZ:1\tREG_DWORD:1\tno' "$work/other-type" || fail "the other type's line"
reg add "$policy" /v DeferUpgrade /t REG_DWORD /d 1 /f
cli status --select CheckBox37 >"$work/back"
expect_status "the value put back" 0 "$work/back" $?
echo "one value changed by hand: partly"

# ---- undone
cli apply --undo --select "$select" >"$work/undo.out"
status=$?
[ $status -eq 0 ] || { cat "$work/undo.out" "$work/err"; echo "FAIL: apply --undo exited with $status"; exit 1; }
cli status --undo --select "$select" >"$work/undone"
expect_status "status --undo after the undo" 0 "$work/undone" $?
every_state "status --undo after the undo" "$work/undone" applied
cli status --select "$select" --steps >"$work/reverted"
expect_status "status after the undo" 1 "$work/reverted" $?
grep -v $'^\t' "$work/reverted" | while IFS=$'\t' read -r box state _; do
    case "$undo_keeps" in
        *" $box "*) [ "$state" = partly ] || echo "FAIL: $box: its undo keeps values, yet $state, not partly" ;;
        *) [ "$state" = not-applied ] || echo "FAIL: $box: $state after the undo, not not-applied" ;;
    esac
done | tee "$work/reverted.fail"
[ ! -s "$work/reverted.fail" ] || failed=1
grep -qxF $'\thosts\t-\t-\t-\tabsent\tpresent\tno' "$work/reverted" || fail "the hosts block does not read absent"
echo "after the undo: not-applied, except$undo_keeps(partly)"

# ---- every tweak reads, whatever Wine carries
cli status --select all >"$work/all"
status=$?
[ $status -eq 0 ] || [ $status -eq 1 ] || fail "status --select all: exit status $status"
[ "$(grep -c . "$work/all")" -eq 144 ] || fail "status --select all: $(grep -c . "$work/all") lines, not 144"

[ $failed -eq 0 ] && echo "status check passed"
exit $failed
