#!/bin/bash
# `vorlisk-cli restore` under Wine, in a fresh prefix of its own. The machine is first made to differ
# from what the undo lists would leave: a value with another number, a string where the catalogue
# writes a number, a value of another type in HKCU, one of a type without a name (0x80000001: Windows
# keeps any 32-bit type), the user's own lines in the hosts file (without a last line end); other
# values and keys are absent. The registry-only tweaks (every call of their
# plan on this prefix a registry write or delete, a query or a pause) and the hosts tweak CheckBox12
# are applied, then:
#   - `restore` puts every value and key and the hosts file back byte for byte (exit 0);
#   - a restore of that restore brings back the state after the apply, and restoring the apply
#     again the state before it;
#   - an apply killed in the middle is restored to the state before it;
#   - a value changed by hand after an apply is skipped (exit 1) and left as it is, and put back with
#     `--force`.
# usage: wine-restore-check.sh VORLISK-CLI.EXE REGISTRY-SNAPSHOT.EXE PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 snapshot=$2
export WINEPREFIX=$3
source "$here/prepare-prefix.sh"
source "$here/check-helpers.sh"

fresh_prefix

hosts=$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts
journals=$WINEPREFIX/drive_c/ProgramData/Vorlisk/Journal
[ -f "$hosts" ] || { echo "FAIL: the prefix has no hosts file"; exit 1; }
newest_run() { ls -1 "$journals" 2>/dev/null | grep '\.journal$' | sort | tail -n 1 | sed 's/\.journal$//'; }
# The snapshot reads the plan on its standard input, which `run` would take from /dev/null; it fails
# (status 2) on a plan without registry steps, so that an empty comparison cannot pass.
take() {
    "$WINE64" "$snapshot" <"$work/plan" >"$work/$1.raw" || { echo "FAIL: the registry snapshot '$1'"; exit 1; }
    tr -d '\r' <"$work/$1.raw" >"$work/$1.snap" && cp "$hosts" "$work/$1.hosts"
}
# same WHAT NAME: the registry and the hosts file are exactly as in snapshot NAME.
same() {
    take now
    diff "$work/$2.snap" "$work/now.snap" >"$work/diff" || { fail "$1: the registry differs from '$2':"; cat "$work/diff"; }
    cmp -s "$work/$2.hosts" "$work/now.hosts" || fail "$1: the hosts file differs from '$2'"
}
# restore_ok WHAT ARGS...: a restore that puts back everything it names, exit 0.
restore_ok() {
    local what=$1
    shift
    cli restore "$@" >"$work/restore.out"
    local status=$?
    [ $status -eq 0 ] || { cat "$work/restore.out" "$work/err"; fail "$what: restore exited with $status"; }
    ! grep -qvP '\t(restored|unchanged)$' "$work/restore.out" || { fail "$what: lines neither restored nor unchanged:"; grep -vP '\t(restored|unchanged)$' "$work/restore.out"; }
    grep -qP '\trestored$' "$work/restore.out" || fail "$what: nothing was restored"
}
apply() {
    cli apply --select "$select" >"$work/apply.out"
    local status=$?
    [ $status -eq 0 ] || { cat "$work/apply.out" "$work/err"; echo "FAIL: apply exited with $status"; exit 1; }
}

cli plan --machine real --select all >"$work/all.plan" || { echo "FAIL: plan"; exit 1; }
select=$(awk -F'\t' -f "$here/registry-only-tweaks.awk" "$work/all.plan")
[ -n "$select" ] || { echo "FAIL: no registry-only tweak in the plan"; exit 1; }
select="$select,CheckBox12"
echo "tweaks: $(echo "$select" | tr ',' '\n' | wc -l)"
cli plan --machine real --select "$select" >"$work/plan" || { echo "FAIL: plan of the selection"; exit 1; }

# ---- the machine before: unlike what the undo lists leave
mapfile -t dwords < <(awk -F'\t' '$2 == "SetDword" { print $3 "\t" $4 "\t" $5 }' "$work/plan" | awk '!seen[tolower($0)]++')
[ ${#dwords[@]} -ge 3 ] || { echo "FAIL: fewer than three values the plan sets to a number"; exit 1; }
IFS=$'\t' read -r root1 path1 name1 <<<"${dwords[0]}"
IFS=$'\t' read -r root2 path2 name2 <<<"${dwords[1]}"
hkcu=$(printf '%s\n' "${dwords[@]:2}" | grep -m1 '^HKCU' || true)
[ -n "$hkcu" ] || { echo "FAIL: no HKCU value the plan sets to a number"; exit 1; }
IFS=$'\t' read -r root3 path3 name3 <<<"$hkcu"
odd=$(printf '%s\n' "${dwords[@]:2}" | grep -vxF "$hkcu" | head -n 1)
[ -n "$odd" ] || { echo "FAIL: no fourth value the plan sets to a number"; exit 1; }
IFS=$'\t' read -r root4 path4 name4 <<<"$odd"
reg add "$root1$path1" /v "$name1" /t REG_DWORD /d 12345 /f
reg add "$root2$path2" /v "$name2" /t REG_SZ /d "the user's own words" /f
reg add "$root3$path3" /v "$name3" /t REG_BINARY /d 00ff10 /f
# `reg add` knows only the named types; a .reg file names any type by its number.
long_root() { [ "$1" = HKLM ] && echo HKEY_LOCAL_MACHINE || echo HKEY_CURRENT_USER; }
reg_quoted() { local t=${1//\\/\\\\}; printf '"%s"' "${t//\"/\\\"}"; }
printf 'REGEDIT4\r\n\r\n[%s%s]\r\n%s=hex(80000001):01,02,03\r\n' "$(long_root "$root4")" "$path4" \
    "$(reg_quoted "$name4")" >"$work/odd-type.reg"
run regedit /s "$(run winepath -w "$work/odd-type.reg" 2>/dev/null | tr -d '\r')" >/dev/null 2>&1 ||
    { echo "FAIL: regedit /s of the value of type 0x80000001"; exit 1; }
printf '\n# the user'"'"'s own lines\n192.168.1.5 printer\r\n10.0.0.1 nas' >>"$hosts"
echo "before: $root1$path1 $name1 = 12345; $root2$path2 $name2 = a string; $root3$path3 $name3 = binary;"\
    "$root4$path4 $name4 = type 0x80000001"
take before
grep -q $'\ttype 2147483649 010203$' "$work/before.snap" || { echo "FAIL: the value of type 0x80000001 was not written"; exit 1; }

# ---- apply, then restore
apply
take after
run_id=$(newest_run)
[ -n "$run_id" ] || { echo "FAIL: the apply left no journal"; exit 1; }
restore_ok "restore after the apply"
same "restore after the apply" before
restore_id=$(newest_run)
[ "$restore_id" != "$run_id" ] || fail "the restore wrote no journal of its own"

# ---- the restore of the restore, and the apply restored again
restore_ok "restore of the restore" "$restore_id"
same "restore of the restore" after
restore_ok "the apply restored again" "$run_id"
same "the apply restored again" before

# ---- an apply killed in the middle
last_id=$(newest_run)
# Started directly, not through a function, so that the process id is the program's own.
"$WINE64" "$exe" apply --select "$select" </dev/null >/dev/null 2>&1 &
apply_pid=$!
pids+=("$apply_pid")
killed=
for _ in $(seq 1 600); do
    id=$(newest_run)
    if [ -n "$id" ] && [ "$id" != "$last_id" ] && [ "$(wc -l <"$journals/$id.journal")" -ge 40 ]; then
        kill -KILL "$apply_pid" 2>/dev/null && killed=yes
        break
    fi
    kill -0 "$apply_pid" 2>/dev/null || break
    sleep 0.05
done
wait "$apply_pid" 2>/dev/null
ended "$apply_pid"
killed_id=$(newest_run)
[ "$killed_id" != "$last_id" ] || { echo "FAIL: the killed apply left no journal"; exit 1; }
if [ -n "$killed" ]; then
    echo "apply killed after $(wc -l <"$journals/$killed_id.journal") journal lines"
else
    echo "note: the apply ended before it could be killed"
fi
restore_ok "restore of the killed apply"
same "restore of the killed apply" before

# ---- a value changed by hand after the apply
apply
hand_id=$(newest_run)
reg add "$root1$path1" /v "$name1" /t REG_DWORD /d 777 /f
cli restore >"$work/restore.out"
status=$?
[ $status -eq 1 ] || fail "a value changed by hand: restore exited with $status, not 1"
grep -qF "$root1"$'\t'"$path1"$'\t'"$name1"$'\tskipped' "$work/restore.out" || {
    fail "the value changed by hand is not reported skipped:"
    cat "$work/restore.out"
}
[ "$(grep -cP '\tskipped$' "$work/restore.out")" -eq 1 ] || fail "more than the one value skipped"
run reg query "$root1$path1" /v "$name1" >"$work/hand.query" 2>&1
tr -d '\r' <"$work/hand.query" | grep -q '0x309' || {
    fail "the value changed by hand was overwritten:"
    cat "$work/hand.query" "$work/restore.out" "$work/err"
}
cli restore "$hand_id" --force >"$work/restore.out"
status=$?
[ $status -eq 0 ] || { cat "$work/restore.out" "$work/err"; fail "restore --force exited with $status"; }
grep -qF "$root1"$'\t'"$path1"$'\t'"$name1"$'\tforced' "$work/restore.out" || fail "the value changed by hand was not forced back"
same "restore --force" before

[ $failed -eq 0 ] && echo "restore: every value, key and the hosts file put back"
exit $failed
