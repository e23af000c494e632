#!/bin/bash
# vorlisk-cli.exe under Wine: `--version` names the x86-64 build; without --lang the captions speak
# the language of the --settings file, else of the Settings.ini beside the program, else the user's
# display language, which Wine takes from the process's locale (LC_ALL, set here for each program it
# starts). The program runs from a folder of its own, where only this check puts a Settings.ini.
# usage: cli-language-check.sh VORLISK-CLI.EXE   (VORLISK_WINEPREFIX: the tests' warm prefix)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1
export WINEPREFIX=${VORLISK_WINEPREFIX:?}
source "$here/../../scripts/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkdir "$work/program"
cp "$exe" "$work/program/vorlisk-cli.exe"
program=$work/program/vorlisk-cli.exe
beside=$work/program/Settings.ini
given=$work/given.ini

# cli LOCALE ARGS...: the program's stdout, its line ends as LF; a status other than 0 fails.
cli() {
    local locale=$1
    shift
    LC_ALL=$locale "$WINE64" "$program" "$@" </dev/null 2>"$work/err" >"$work/out"
    local status=$?
    [ $status -eq 0 ] || [ "$1" = status ] || fail "$* (LC_ALL=$locale): exit status $status: $(cat "$work/err")"
    tr -d '\r' <"$work/out"
}

version=$(cli C.UTF-8 --version)
[ "$version" = "vorlisk-cli 1.5.0.0 x86-64" ] || fail "--version printed '$version'"

# The captions as --lang gives them, to compare whole outputs with.
zh=$(cli C.UTF-8 list --lang zh)
en=$(cli C.UTF-8 list --lang en)
[ "$zh" != "$en" ] || fail "list --lang zh and --lang en print the same"

# expect_list WHAT LANGUAGE-OUTPUT LOCALE
expect_list() {
    [ "$(cli "$3" list)" = "$2" ] || fail "$1: list without --lang does not speak the language expected"
}
rm -f "$beside"
expect_list "Chinese (PRC) display" "$zh" zh_CN.UTF-8
expect_list "Chinese (Taiwan) display" "$zh" zh_TW.UTF-8
expect_list "English display" "$en" en_US.UTF-8
expect_list "German display" "$en" de_DE.UTF-8
printf '[Options]\r\nLanguage=en\r\n' >"$beside"
expect_list "the Settings.ini beside over a Chinese display" "$en" zh_CN.UTF-8
printf '[Options]\r\nLanguage=fr\r\n' >"$beside"
expect_list "an unknown language beside: the display" "$zh" zh_CN.UTF-8

# status reads this prefix and changes nothing; the --settings file's language over the one beside.
printf '[Options]\r\nLanguage=en\r\n' >"$beside"
printf '[Settings]\r\nCheckBox12=1\r\n[Options]\r\nLanguage=zh\r\n' >"$given"
wanted=$(cli en_US.UTF-8 status --settings "Z:$(echo "$given" | tr / '\\')" --lang zh)
got=$(cli en_US.UTF-8 status --settings "Z:$(echo "$given" | tr / '\\')")
[ -n "$wanted" ] && [ "$got" = "$wanted" ] || fail "status: the --settings file's Chinese does not win over the file beside"

[ $failed -eq 0 ] && echo "language check passed"
exit $failed
