#!/bin/bash
# `vorlisk-cli apply --scope user` under Wine changes no HKLM value that the catalogue names: the
# registry-only tweaks (every call of their plan a registry write or delete, a query or a pause),
# applied with --scope user in a fresh prefix, leave the machine part of every tweak exactly as it was
# (compared through `status --scope machine --steps`, which prints each target's current data), while
# their user part then reads as applied.
# usage: wine-scope-user-check.sh VORLISK-CLI.EXE PREFIX   (PREFIX is recreated)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1
export WINEPREFIX=$2
source "$here/prepare-prefix.sh"
source "$here/check-helpers.sh"

fresh_prefix

cli plan --machine real --select all >"$work/plan" || { echo "FAIL: plan"; cat "$work/err"; exit 1; }
select=$(awk -F'\t' -f "$here/registry-only-tweaks.awk" "$work/plan")
[ -n "$select" ] || { echo "FAIL: no registry-only tweak in the plan"; exit 1; }

cli status --select all --scope machine --steps >"$work/before"
grep -q $'\tvalue\tHKLM\t' "$work/before" || { echo "FAIL: the machine part names no HKLM value"; cat "$work/err"; exit 1; }
cli plan --machine real --select "$select" --scope user >"$work/user-plan"
grep -q $'\tHKCU\t' "$work/user-plan" || { echo "FAIL: the user part writes no HKCU value"; exit 1; }
if grep -q $'\tHKLM\t' "$work/user-plan"; then echo "FAIL: the user part's plan names HKLM"; exit 1; fi

cli apply --select "$select" --scope user >"$work/apply.out" ||
    { echo "FAIL: apply --scope user"; cat "$work/apply.out" "$work/err"; exit 1; }
"$WINESERVER" -w </dev/null >/dev/null 2>&1
cli status --select all --scope machine --steps >"$work/after"
cli status --select "$select" --scope user >"$work/user-status"
user_status=$?

if ! cmp -s "$work/before" "$work/after"; then
    echo "FAIL: apply --scope user changed the machine part (< before, > after):"
    diff "$work/before" "$work/after" | head -20
    failed=1
fi
[ "$user_status" -eq 0 ] || { echo "FAIL: the user part is not applied (status $user_status):"; head -5 "$work/user-status"; failed=1; }
[ $failed -eq 0 ] && echo "$(grep -c $'\tvalue\tHKLM\t' "$work/after") HKLM values unchanged; $(wc -l <"$work/user-status") user parts applied"
exit $failed
