# What the Wine checks of vorlisk-cli share; sourced after prepare-prefix.sh, with $exe the program
# under test and WINEPREFIX set. A work folder; on exit, the processes still listed in `pids` are
# ended by process id, then the prefix's server, and the work folder goes.
work=$(mktemp -d)
pids=()
failed=0
stop() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    end_server
    rm -rf "$work"
}
trap stop EXIT
# A background process that has been waited for: its id may be reused, so it is no longer ended.
ended() {
    local pid kept=()
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
}
run() { "$WINE64" "$@" </dev/null; }
cli() { run "$exe" "$@" 2>"$work/err" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
reg() { run reg "$@" >/dev/null 2>&1 || { echo "FAIL: reg $*"; exit 1; }; }
fail() { echo "FAIL: $*"; failed=1; }
# A path of this machine as the prefix's programs name it (drive Z: is the root).
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
# Polls for a condition without timing the test: a bound only keeps a broken run from hanging it.
wait_for() {  # CONDITION-COMMAND...
    local i=0
    until "$@"; do
        i=$((i + 1))
        [ $i -lt 3000 ] || return 1
        sleep 0.02
    done
}
