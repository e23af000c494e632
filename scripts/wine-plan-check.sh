#!/bin/bash
# Runs the Windows vorlisk-cli under Wine for the golden command lines (GOLDEN-DIR/cases.tsv) and
# compares its bytes with the golden files and, when given, with the native build's output.
# usage: wine-plan-check.sh VORLISK-CLI.EXE GOLDEN-DIR [NATIVE-VORLISK-CLI]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 golden=$2 native=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
    local name=$1; shift
    "$here/wine-run.sh" "$exe" "$@" >"$work/$name.wine" 2>"$work/$name.err" </dev/null
    local status=$?
    if [ $status -ne 0 ]; then
        echo "FAIL $name: the Windows build exited with status $status; stderr:"; cat "$work/$name.err"
        failed=1; return
    fi
    if ! cmp -s "$work/$name.wine" "$golden/$name"; then
        echo "FAIL $name: differs from $golden/$name"; diff "$golden/$name" "$work/$name.wine" | head -5; failed=1
    fi
    if [ -n "$native" ] && [ -x "$native" ]; then
        "$native" "$@" >"$work/$name.native" </dev/null
        if ! cmp -s "$work/$name.wine" "$work/$name.native"; then
            echo "FAIL $name: differs from the native build"; diff "$work/$name.native" "$work/$name.wine" | head -5; failed=1
        fi
    fi
    echo "checked $name"
}
checked=0
while IFS=$'\t' read -r -a fields; do
    [ ${#fields[@]} -eq 0 ] || [[ ${fields[0]} == \#* ]] && continue
    check "${fields[@]}"
    checked=$((checked + 1))
done <"$golden/cases.tsv"
[ "$checked" -gt 0 ] || { echo "FAIL no cases in $golden/cases.tsv"; failed=1; }
exit $failed
