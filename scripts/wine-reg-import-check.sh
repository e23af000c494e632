#!/bin/bash
# The .reg export under Wine: `vorlisk-cli export --format reg` of every registry-only tweak (every
# call of its plan a registry write or delete, a query or a pause), imported with `regedit /s` into
# a fresh prefix, leaves the values the catalogue names exactly as `vorlisk-cli apply` of the same
# tweaks leaves them in another fresh prefix (compared through `status --steps`, which prints each
# target's current data, type included).
# usage: wine-reg-import-check.sh VORLISK-CLI.EXE PREFIX   (PREFIX and PREFIX-apply are recreated)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 imported=$2 applied=$2-apply
source "$here/prepare-prefix.sh"
work=$(mktemp -d)
stop() {
    for prefix in "$imported" "$applied"; do WINEPREFIX=$prefix end_server; done
    rm -rf "$work"
}
trap stop EXIT
run() { "$WINE64" "$@" </dev/null; }
cli() { run "$exe" "$@" 2>"$work/err" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
fresh() {
    export WINEPREFIX=$1
    fresh_prefix
}

fresh "$imported"
cli plan --machine real --select all >"$work/plan" || { echo "FAIL: plan"; cat "$work/err"; exit 1; }
select=$(awk -F'\t' -f "$here/registry-only-tweaks.awk" "$work/plan")
[ -n "$select" ] || { echo "FAIL: no registry-only tweak in the plan"; exit 1; }
echo "tweaks: $(echo "$select" | tr ',' '\n' | wc -l)"

# Raw bytes: the file is UTF-16LE, so nothing may strip its CRs.
run "$exe" export --format reg --machine real --select "$select" >"$work/export.reg" 2>"$work/err" ||
    { echo "FAIL: export"; cat "$work/err"; exit 1; }
run regedit /s "$(WINEPREFIX=$imported run winepath -w "$work/export.reg" 2>/dev/null)" >/dev/null 2>&1 ||
    { echo "FAIL: regedit /s"; exit 1; }
"$WINESERVER" -w </dev/null >/dev/null 2>&1
cli status --select "$select" --steps >"$work/imported"
imported_status=$?

fresh "$applied"
cli apply --select "$select" >"$work/apply.out" || { echo "FAIL: apply"; cat "$work/apply.out" "$work/err"; exit 1; }
cli status --select "$select" --steps >"$work/applied"
applied_status=$?

failed=0
[ "$applied_status" -eq 0 ] || { echo "FAIL: status after apply exited with $applied_status"; failed=1; }
[ "$imported_status" -eq 0 ] || { echo "FAIL: status after the import exited with $imported_status"; failed=1; }
if ! cmp -s "$work/imported" "$work/applied"; then
    echo "FAIL: the imported registry differs from the applied one (< import, > apply):"
    diff "$work/imported" "$work/applied" | head -20
    failed=1
fi
[ $failed -eq 0 ] && echo "the import left the $(grep -c $'^\t' "$work/applied") targets as apply does"
exit $failed
