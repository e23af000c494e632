#!/bin/bash
# The run's journal under Wine, in a fresh prefix of its own, against the registry the runs changed:
# - `vorlisk-cli apply` of the registry-only tweaks and the hosts tweak CheckBox12, three of their
#   values set beforehand to other data (a string, binary data, another number): the journal names
#   every value the run changed, each first with the state it held before; the hosts file's copy
#   beside it holds the file's old bytes; `runs` lists the run.
# - their undo, killed in the middle: its journal covers every change the run made (the last line
#   may be cut), and the killed run left no lock behind.
# - a second run while a helper process holds the run lock: `apply` and `runs --prune` are refused
#   with status 3 and "Another Vorlisk run is in progress." on stderr, and change nothing.
# - while another run of the same user holds that user's lock: a run that may change the user's
#   registry is refused (status 3), one of the machine's part alone (`--scope machine`) goes on.
# - a journal folder that cannot be made (a file stands in its way): `apply` stops with status 1
#   before any change, naming the path and the reason.
# Wine keeps no access lists, so the folder's trust is tested natively; here a normal run must find
# the folder trusted.
# usage: wine-journal-check.sh VORLISK-CLI.EXE JOURNAL-CHECK.EXE PREFIX
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 checker=$2
export WINEPREFIX=$3
source "$here/prepare-prefix.sh"
source "$here/check-helpers.sh"

fresh_prefix
journals=$WINEPREFIX/drive_c/ProgramData/Vorlisk/Journal
newest() { ls "$journals"/*.journal 2>/dev/null | sort | tail -n 1; }
count_journals() { ls "$journals"/*.journal 2>/dev/null | wc -l; }

# ---- the registry-only tweaks, and the hosts tweak
cli plan --machine real --select all >"$work/all.plan" || { echo "FAIL: plan"; exit 1; }
select=$(awk -F'\t' -f "$here/registry-only-tweaks.awk" "$work/all.plan")
[ -n "$select" ] || { echo "FAIL: no registry-only tweak in the plan"; exit 1; }
select="$select,CheckBox12"
cli plan --machine real --select "$select" >"$work/apply.plan" || { echo "FAIL: plan"; exit 1; }

# Three values the run sets hold other data first: their exact prior bytes must be in the journal.
mapfile -t preset < <(awk -F'\t' '$2 == "SetDword" { print $3 "\\" substr($4, 2) "\t" $5 }' "$work/apply.plan" | head -n 3)
[ ${#preset[@]} -eq 3 ] || { echo "FAIL: fewer than three SetDword steps"; exit 1; }
IFS=$'\t' read -r key name <<<"${preset[0]}"; reg add "$key" /v "$name" /t REG_SZ /d 'kept text' /f
IFS=$'\t' read -r key name <<<"${preset[1]}"; reg add "$key" /v "$name" /t REG_BINARY /d 00ff0a0d09 /f
IFS=$'\t' read -r key name <<<"${preset[2]}"; reg add "$key" /v "$name" /t REG_DWORD /d 7 /f
hosts=$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts
cp "$hosts" "$work/hosts.before"

"$WINE64" "$checker" snapshot <"$work/apply.plan" >"$work/before-apply" || { echo "FAIL: snapshot"; exit 1; }
grep -q $'\t1:6b00650070007400200074006500780074000000$' "$work/before-apply" &&
    grep -q $'\t3:00ff0a0d09$' "$work/before-apply" && grep -q $'\t4:07000000$' "$work/before-apply" ||
    { echo "FAIL: the preset values do not read back:"; printf "%s\n" "${preset[@]}"; cat "$work/before-apply"; exit 1; }
cli apply --select "$select" >"$work/apply.out"
status=$?
[ $status -eq 0 ] || { cat "$work/apply.out" "$work/err"; fail "apply exited with $status"; }
journal=$(newest)
[ -n "$journal" ] && [ "$(count_journals)" -eq 1 ] || { echo "FAIL: apply left no journal"; exit 1; }
"$WINE64" "$checker" covers "$(winpath "$journal")" "$(winpath "$work/before-apply")" \
    <"$work/apply.plan" | tr -d '\r' | tee "$work/covers-apply"
[ "${PIPESTATUS[0]}" -eq 0 ] && echo "apply: the journal covers every change" || fail "the apply's journal does not cover its changes"
grep -q '^values changed: [1-9]' "$work/covers-apply" || fail "the apply changed no value"
id=$(basename "$journal" .journal)
cmp -s "$journals/$id.hosts" "$work/hosts.before" || fail "the hosts file's copy is not its old bytes"
cli runs >"$work/runs"
awk -F'\t' -v id="$id" '$1 == id && $3 == "apply" && $5 ~ /(^|,)CheckBox12(,|$)/ && $6 > 0 && $7 == "-" { found = 1 }
    END { exit !found }' "$work/runs" || { fail "runs does not list the apply:"; cat "$work/runs"; }
[ ! -e "$journals/run.lock" ] || fail "the run left its lock file"

# ---- the undo, killed in the middle
cli plan --machine real --undo --select "$select" >"$work/undo.plan" || { echo "FAIL: plan --undo"; exit 1; }
# The snapshot covers the values of both lists: the undo reaches some the apply did not.
cat "$work/apply.plan" "$work/undo.plan" >"$work/both.plan"
"$WINE64" "$checker" snapshot <"$work/both.plan" >"$work/before-undo" || { echo "FAIL: snapshot"; exit 1; }
"$WINE64" "$exe" apply --undo --select "$select" </dev/null >"$work/undo.out" 2>&1 &
undo_pid=$!
pids+=("$undo_pid")
has_lines() { local j; j=$(newest); [ "$j" != "$journal" ] && [ "$(wc -l <"$j")" -ge 12 ]; }
wait_for has_lines || fail "the undo wrote no journal lines"
kill -9 "$undo_pid" 2>/dev/null && killed=1 || killed=0
wait "$undo_pid" 2>/dev/null
ended "$undo_pid"
undo_journal=$(newest)
[ "$killed" -eq 1 ] || echo "note: the undo ended before it could be killed; its journal is still checked"
"$WINE64" "$checker" covers "$(winpath "$undo_journal")" "$(winpath "$work/before-undo")" \
    --cut-allowed <"$work/both.plan" | tr -d '\r' | tee "$work/covers-undo"
[ "${PIPESTATUS[0]}" -eq 0 ] && echo "killed undo: the journal covers every change made" ||
    fail "the killed undo's journal does not cover its changes"
lock_gone() { [ ! -e "$journals/run.lock" ]; }
wait_for lock_gone || fail "the killed run left its lock file"

# ---- a second run while another holds the lock
run "$checker" hold-lock 'C:\release-lock' >"$work/holder.out" 2>&1 &
holder=$!
pids+=("$holder")
wait_for grep -q held "$work/holder.out" || { cat "$work/holder.out"; echo "FAIL: the helper did not take the lock"; exit 1; }
probe='HKLM\SOFTWARE\Policies\Microsoft\Windows\Windows Error Reporting'
reg add "$probe" /v DontSendAdditionalData /t REG_DWORD /d 5 /f
before=$(count_journals)
cli apply --select CheckBox3 >"$work/busy.out"
status=$?
[ $status -eq 3 ] || fail "apply during another run exited with $status, not 3"
[ "$(tr -d '\r' <"$work/err")" = "Another Vorlisk run is in progress." ] || { fail "apply's stderr:"; cat "$work/err"; }
[ ! -s "$work/busy.out" ] || { fail "apply during another run printed:"; cat "$work/busy.out"; }
run reg query "$probe" /v DontSendAdditionalData 2>/dev/null | tr -d '\r' | grep -q '0x5$' ||
    fail "apply during another run changed the registry"
cli runs --prune 0 >/dev/null
status=$?
[ $status -eq 3 ] || fail "runs --prune during another run exited with $status, not 3"
[ "$(count_journals)" -eq "$before" ] || fail "a refused run or prune changed the journals"
touch "$WINEPREFIX/drive_c/release-lock"
wait "$holder"
ended "$holder"
cli runs --prune 1 >"$work/pruned"
status=$?
[ $status -eq 0 ] && [ "$(count_journals)" -eq 1 ] && [ "$(wc -l <"$work/pruned")" -eq 1 ] ||
    fail "runs --prune 1 after the lock was released (status $status, $(count_journals) journals)"
echo "busy: apply and prune were refused while the lock was held"

# ---- another run of the same user: the user's lock, whatever the journal folder
rm -f "$WINEPREFIX/drive_c/release-lock"
run "$checker" hold-user-lock 'C:\release-lock' >"$work/holder.out" 2>&1 &
holder=$!
pids+=("$holder")
wait_for grep -q held "$work/holder.out" || { cat "$work/holder.out"; echo "FAIL: the helper did not take the user's lock"; exit 1; }
reg add 'HKCU\Software\Microsoft\Internet Explorer\PhishingFilter' /v EnabledV8 /t REG_DWORD /d 5 /f
cli apply --select CheckBox1 >"$work/busy.out"
status=$?
[ $status -eq 3 ] || fail "apply of a user's tweak during another run of the user exited with $status, not 3"
grep -qxF "Another Vorlisk run is in progress." <(tr -d '\r' <"$work/err") || { fail "apply's stderr:"; cat "$work/err"; }
run reg query 'HKCU\Software\Microsoft\Internet Explorer\PhishingFilter' /v EnabledV8 2>/dev/null | tr -d '\r' |
    grep -q '0x5$' || fail "apply during another run of the user changed the user's registry"
cli apply --scope machine --select CheckBox3 >"$work/machine.out"
status=$?
[ $status -eq 0 ] || { fail "apply --scope machine during another run of the user exited with $status"; cat "$work/err"; }
touch "$WINEPREFIX/drive_c/release-lock"
wait "$holder"
ended "$holder"
reg add "$probe" /v DontSendAdditionalData /t REG_DWORD /d 5 /f
echo "busy: a run of the user's registry was refused while the user's lock was held; the machine's part went on"

# ---- a journal folder that cannot be made: the run stops before any change, naming the path
mv "$WINEPREFIX/drive_c/ProgramData/Vorlisk" "$WINEPREFIX/drive_c/ProgramData/Vorlisk.aside"
echo "not a folder" >"$WINEPREFIX/drive_c/ProgramData/Vorlisk"
cli apply --select CheckBox3 >"$work/refused.out"
status=$?
[ $status -eq 1 ] || fail "apply without a journal folder exited with $status, not 1"
grep -qxF "vorlisk-cli: The run's journal cannot be kept: C:\ProgramData\Vorlisk\Journal: cannot be created. Nothing was changed." \
    <(tr -d '\r' <"$work/err") || { fail "apply without a journal folder, stderr:"; cat "$work/err"; }
[ ! -s "$work/refused.out" ] || { fail "apply without a journal folder printed:"; cat "$work/refused.out"; }
run reg query "$probe" /v DontSendAdditionalData 2>/dev/null | tr -d '\r' | grep -q '0x5$' ||
    fail "apply without a journal folder changed the registry"
rm "$WINEPREFIX/drive_c/ProgramData/Vorlisk"
mv "$WINEPREFIX/drive_c/ProgramData/Vorlisk.aside" "$WINEPREFIX/drive_c/ProgramData/Vorlisk"
echo "no journal folder: apply refused before any change"

[ $failed -eq 0 ] && echo "journal check passed"
exit $failed
