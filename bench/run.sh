#!/bin/bash
# Builds what the benchmarks need and prints a table of figures, each next to the floor it is
# compared with, measured in the same run (medians of several runs; ratios rather than absolute
# times, since these machines are noisy). Prints; never fails on a missed goal.
#
#   bench/run.sh            # about five minutes
#   BENCH_RUNS=11 bench/run.sh
#
# Everything happens under build/bench/: its own build trees, a throwaway Wine prefix and its own
# Xvfb display, both ended (by process id / that prefix's wineserver) on exit.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh

runs=${BENCH_RUNS:-7}
out=$root/build/bench
mkdir -p "$out"
log=$out/log.txt
: >"$log"
results=$out/results.md

say() { echo "bench: $*" >&2; }

# The median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# calc EXPRESSION: floating-point arithmetic through awk.
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
# verdict CONDITION: "met" or "MISSED" (awk truth of the expression).
verdict() { awk "BEGIN { print (($1) ? \"met\" : \"**missed**\") }"; }
now_ns() { date +%s%N; }

rows=""
notes=""
row() { rows="$rows| $1 | $2 | $3 | $4 | $5 | $6 |
"; }

# ---- builds: own trees, so that nothing races with a build in build/win64 or build/win32
build() {  # build TREE PRESET TARGET...; one by one, so that one failure leaves the others measured
    tree=$1 preset=$2
    shift 2
    cmake --preset "$preset" -B "$tree" -DBUILD_TESTING=OFF >>"$log" 2>&1
    for t in "$@"; do
        if ! cmake --build "$tree" --target "$t" >>"$log" 2>&1; then
            # No stale program measured as if it were this one.
            say "build of $t failed (see $log); its figures are left out"
            find "$tree" -maxdepth 2 \( -name "$t.exe" -o -name "${t}32.exe" \) -delete
        fi
    done
}
say "building (log: $log)"
build "$out/win64" win64 vorlisk vorlisk-cli minimal_window start_probe hosts_bench run_breakdown
build "$out/win32" win32 vorlisk  # named vorlisk32.exe in this tree
w64=$out/win64
gui64=$w64/vorlisk.exe
gui32=$out/win32/vorlisk32.exe

# ---- size and imports
for exe in "$gui64" "$gui32"; do
    name=$(basename "$exe")
    if [ -f "$exe" ]; then
        case $name in *32*) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
        $strip -o "$out/stripped-$name" "$exe"
        bytes=$(stat -c %s "$out/stripped-$name")
        row "\`$name\` size, stripped" "$(calc "$bytes / 1048576") MiB ($bytes bytes)" "—" "—" "≤ 1.25 MiB" \
            "$(verdict "$bytes <= 1310720")"
        if imports=$(scripts/check-imports.sh "$exe" 2>&1); then ok=met; else ok="**missed**"; fi
        row "\`$name\` DLLs imported" "$(echo "$imports" | sed -n 's/.*imports //p' | tail -1 | tr -s ' ' | sed 's/ $//')" \
            "—" "—" "only DLLs Windows ships" "$ok"
    else
        row "\`$name\`" "not built (see build/bench/log.txt)" "—" "—" "—" "not measured"
    fi
done

# ---- Wine: a throwaway prefix and an own display, prepared as for the GUI tests (a larger screen;
# the prefix is kept from one bench run to the next)
export WINEPREFIX=$out/wineprefix
source scripts/prepare-prefix.sh
trap end_gui_session EXIT
trap 'exit 130' INT TERM
say "preparing the Wine prefix $WINEPREFIX"
start_gui_session --keep-prefix --screen 1280x1024x24 || { say "no X display or no Wine prefix"; exit 1; }
wine() { "$WINE64" "$@" </dev/null; }
mkdir -p "$WINEPREFIX/drive_c/bench"
bench_dir='C:\bench'
rm -f "$WINEPREFIX"/drive_c/bench/*.exe
for f in bench/start_probe.exe bench/minimal_window.exe bench/hosts_bench.exe bench/run_breakdown.exe \
    vorlisk-cli.exe vorlisk.exe; do
    [ ! -f "$w64/$f" ] || cp -f "$w64/$f" "$WINEPREFIX/drive_c/bench/"
done

# ---- start-up and private memory: vorlisk.exe and the minimal window, started in turn
if [ -f "$gui64" ] && [ -f "$WINEPREFIX/drive_c/bench/start_probe.exe" ]; then
    say "start-up: $runs starts of each program"
    # One untimed start of each first: fonts and caches are then warm for both.
    # The main window is complete once its 144 boxes exist, those of the hidden pages included.
    wine "$WINEPREFIX/drive_c/bench/start_probe.exe" 1 "Vorlisk V1.5" "$bench_dir\\vorlisk.exe" 144 \
        "Minimal window" "$bench_dir\\minimal_window.exe" 0 >>"$log" 2>&1 || true
    if wine "$WINEPREFIX/drive_c/bench/start_probe.exe" "$runs" "Vorlisk V1.5" "$bench_dir\\vorlisk.exe" 144 \
        "Minimal window" "$bench_dir\\minimal_window.exe" 0 >"$out/startup.raw" 2>>"$log"; then
        tr -d '\r' <"$out/startup.raw" >"$out/startup.txt"
        cat "$out/startup.txt" >>"$log"
        set -- $(awk '$1 == "median" && $2 == 0 { print $3, $4, $6, $7, $8, $9, $10 }' "$out/startup.txt") \
               $(awk '$1 == "median" && $2 == 1 { print $3, $4, $6, $7, $8, $9, $10 }' "$out/startup.txt")
        app_ms=$1 app_priv=$2 app_created=$3 app_visible=$4 app_uss=$5 app_boxes=$6 app_delay=$7
        min_ms=$8 min_priv=$9 min_created=${10} min_visible=${11} min_uss=${12} min_delay=${14}
        row "start-up under Wine, to the main window shown and idle" "$app_ms ms" "$min_ms ms (minimal window)" \
            "$(calc "$app_ms / $min_ms") ×" "≤ 1.3 ×" "$(verdict "$app_ms <= 1.3 * $min_ms")"
        row "the same start, until all 144 boxes exist (the hidden pages built in slices)" "$app_boxes ms" \
            "$min_ms ms (minimal window)" "$(calc "$app_boxes / $min_ms") ×" "— (information)" "—"
        row "the longest an input event waited during start-up (visible until all boxes exist)" "$app_delay ms" \
            "$min_delay ms (minimal window, visible until idle)" "—" "— (information)" "—"
        row "private memory after start-up" "$(calc "$app_priv / 1048576") MiB" \
            "$(calc "$min_priv / 1048576") MiB (minimal window)" "+ $(calc "($app_priv - $min_priv) / 1048576") MiB" \
            "≤ + 8 MiB" "$(verdict "$app_priv - $min_priv <= 8 * 1048576")"
        notes="$notes
Start-up in steps (ms from CreateProcess; medians): \`vorlisk.exe\` main window created $app_created, visible $app_visible, idle $app_ms; minimal window created $min_created, visible $min_visible, idle $min_ms."
        if [ "$app_uss" != 0 ]; then
            notes="$notes
Private memory under Wine is the Linux process's anonymous memory (RssAnon; Wine reports PrivateUsage as 0). Its unique set size, which also counts pages of files only this process maps (fonts, Wine's DLLs, the theme), is $(calc "$app_uss / 1048576") MiB against $(calc "$min_uss / 1048576") MiB (+ $(calc "($app_uss - $min_uss) / 1048576") MiB)."
        fi
    else
        say "start-up probe failed; see $log"
        cat "$out/startup.txt" >>"$log"
        row "start-up under Wine" "probe failed (see build/bench/log.txt)" "—" "—" "≤ 1.3 ×" "not measured"
    fi
else
    row "start-up, private memory" "\`vorlisk.exe\` or \`start_probe\` not built (see build/bench/log.txt)" "—" "—" "—" "not measured"
fi

# ---- hosts file: AddHostsBlock then RemoveHostsBlock against one read and one write
if [ -f "$WINEPREFIX/drive_c/bench/hosts_bench.exe" ]; then
    say "hosts file: 1,000 / 100,000 / 1,000,000 lines"
    : >"$out/hosts.txt"
    for size in "1000 $((runs * 3))" "100000 $runs" "1000000 $runs"; do
        set -- $size
        wine "$WINEPREFIX/drive_c/bench/hosts_bench.exe" "$2" "$1" >"$out/hosts.raw" 2>>"$log" ||
            say "hosts_bench failed at $1 lines; see $log"
        tr -d '\r' <"$out/hosts.raw" >>"$out/hosts.txt"
    done
    cat "$out/hosts.txt" >>"$log"
    while read -r _ lines bytes floor ops text; do
        row "\`AddHostsBlock\` then \`RemoveHostsBlock\`, $lines lines ($(calc "$bytes / 1048576") MiB)" \
            "$(calc "$ops") ms ($(calc "$ops * 1000000 / $lines") ns/line; text functions $(calc "$text") ms)" \
            "$(calc "$floor") ms (one read + one write)" "$(calc "$ops / $floor") ×" \
            "≤ 2.1 ×" "$(verdict "$ops <= 2.1 * $floor")"
    done <"$out/hosts.txt"
    # Linear growth: the time per line at 1,000,000 lines against that at 100,000.
    growth=$(awk '$2 == 100000 { a = $5 / $2 } $2 == 1000000 { b = $5 / $2 } END { if (a > 0 && b > 0) printf "%.2f", b / a; else print "nan" }' "$out/hosts.txt")
    row "hosts time per line, 1,000,000 lines ÷ 100,000 lines" "$growth" "1 (linear)" "—" "≈ 1 (linear)" \
        "$(verdict "\"$growth\" != \"nan\" && $growth <= 1.3")"
else
    row "hosts file" "\`hosts_bench\` not built (see build/bench/log.txt)" "—" "—" "≤ 2.1 ×" "not measured"
fi

# ---- a run over every registry-only tweak, against the sum of its pauses
if [ -f "$WINEPREFIX/drive_c/bench/vorlisk-cli.exe" ]; then
    cli="$WINEPREFIX/drive_c/bench/vorlisk-cli.exe"
    breakdown="$WINEPREFIX/drive_c/bench/run_breakdown.exe"
    wine "$cli" plan --select all >"$out/plan.txt" 2>>"$log"
    # Tweaks whose every call is a registry call, a query or a pause; and the sum of those pauses.
    set -- $(tr -d '\r' <"$out/plan.txt" | awk -F'\t' '
        !($1 in seen) { seen[$1] = 1; order[++n] = $1 }
        $2 !~ /^(SetDword|SetString|DeleteValue|KeyExists|Is64BitOs|Pause)$/ { other[$1] = 1 }
        $2 == "Pause" { pause[$1] += $3 }
        END { for (i = 1; i <= n; i++) if (!(order[i] in other)) { list = list sep order[i]; sep = ","; count++; sum += pause[order[i]] }
              print count, sum, list }')
    count=$1 pauses=$2 selection=$3
    say "registry-only run: $count tweaks, pauses $pauses ms, $runs runs"
    wine "$cli" apply --select "$selection" >>"$log" 2>&1 || say "warm-up apply exited with $?"
    # The run itself: the walk as `vorlisk-cli apply` makes it (safe start, then the tweaks on the
    # real system), timed inside the process from the start of the first tweak to the end of the
    # last; one process per sample.
    # Each sample is taken twice in turn, without and with the run's journal (its lines read, written
    # and flushed before each tweak's changes, as apply keeps it), so that both see the same noise.
    if [ -f "$breakdown" ]; then
        : >"$out/walk.txt"
        : >"$out/walk-journal.txt"
        i=0
        while [ $i -lt "$runs" ]; do
            wine "$breakdown" --walk "$selection" 2>>"$log" | tr -d '\r' | awk '$1 == "walk" { print $2 }' >>"$out/walk.txt" || true
            wine "$breakdown" --walk-journal "$selection" 2>>"$log" | tr -d '\r' |
                awk '$1 == "walk-journal" { print $2 }' >>"$out/walk-journal.txt" || true
            i=$((i + 1))
        done
        cat "$out/walk.txt" "$out/walk-journal.txt" >>"$log"
        walk=$(median <"$out/walk.txt")
        journalled=$(median <"$out/walk-journal.txt")
        row "a run over the $count registry-only tweaks under Wine: the walk, first tweak to last" \
            "$walk ms" "$pauses ms (their pauses)" "$(calc "$walk / $pauses") ×" "≤ 1.03 ×" \
            "$(verdict "\"$walk\" != \"nan\" && $walk <= 1.03 * $pauses")"
        row "the same walk with its journal (one flush per tweak)" \
            "$journalled ms" "$walk ms (without the journal)" "$(calc "$journalled / $walk") ×" "≤ 1.10 ×" \
            "$(verdict "\"$journalled\" != \"nan\" && \"$walk\" != \"nan\" && $journalled <= 1.10 * $walk")"
    else
        row "registry-only run" "\`run_breakdown\` not built" "—" "—" "≤ 1.03 ×" "not measured"
    fi
    # For information: the whole `vorlisk-cli.exe apply` process, Wine's process start and end included.
    : >"$out/apply.txt"
    i=0
    while [ $i -lt "$runs" ]; do
        t0=$(now_ns)
        status=0
        wine "$cli" apply --select "$selection" >"$out/apply-output.txt" 2>&1 || status=$?
        t1=$(now_ns)
        echo "$(( (t1 - t0) / 1000000 )) $status" >>"$out/apply.txt"
        i=$((i + 1))
    done
    cat "$out/apply.txt" "$out/apply-output.txt" >>"$log"
    wall=$(cut -d' ' -f1 "$out/apply.txt" | median)
    statuses=$(cut -d' ' -f2 "$out/apply.txt" | sort -u | tr '\n' ' ' | sed 's/ $//')
    row "the same, as a whole \`vorlisk-cli.exe apply\` process under Wine (exit $statuses)" \
        "$wall ms" "$pauses ms (their pauses)" "$(calc "$wall / $pauses") ×" "— (information)" "—"
    # Where that time goes: a process start alone, and the same run timed call kind by call kind.
    : >"$out/start-only.txt"
    i=0
    while [ $i -lt "$runs" ]; do
        t0=$(now_ns)
        wine "$cli" list >/dev/null 2>&1 || true
        t1=$(now_ns)
        echo "$(( (t1 - t0) / 1000000 ))" >>"$out/start-only.txt"
        i=$((i + 1))
    done
    start_only=$(median <"$out/start-only.txt")
    notes="$notes
Registry-only run, where the time goes: starting and ending a Wine process (\`vorlisk-cli.exe list\`) takes $start_only ms."
    if [ -f "$breakdown" ]; then
        : >"$out/breakdown.txt"
        i=0
        while [ $i -lt 3 ]; do
            wine "$breakdown" "$selection" 2>>"$log" | tr -d '\r' >>"$out/breakdown.txt" || true
            i=$((i + 1))
        done
        cat "$out/breakdown.txt" >>"$log"
        field() { awk -v f="$1" '$1 == "breakdown" { print $f }' "$out/breakdown.txt" | median; }
        notes="$notes In the run itself (medians of 3, each call timed): the safe start $(field 2) ms; $(field 5) pauses prescribing $(field 6) ms last $(field 4) ms (+ $(calc "($(field 4) - $(field 6)) / $(field 5)") ms each); $(field 8) registry calls take $(field 7) ms; everything else $(field 9) ms."
    fi
else
    row "registry-only run" "\`vorlisk-cli.exe\` not built" "—" "—" "≤ 1.03 ×" "not measured"
fi

# ---- the state of all 144 tweaks, read as `vorlisk-cli status --select all` reads it, in the
# prefix as the registry-only runs above left it. Timed inside the process: the first read (cold:
# libraries, COM and the service manager's connections are new), then the median of six more.
breakdown="$WINEPREFIX/drive_c/bench/run_breakdown.exe"
if [ -f "$breakdown" ]; then
    say "state of all 144 tweaks: $runs processes, 7 reads each"
    : >"$out/status.txt"
    i=0
    while [ $i -lt "$runs" ]; do
        wine "$breakdown" --status 7 2>>"$log" | tr -d '\r' >>"$out/status.txt" || true
        i=$((i + 1))
    done
    cat "$out/status.txt" >>"$log"
    warm=$(awk '$1 == "status" { print $3 }' "$out/status.txt" | median)
    cold=$(awk '$1 == "status" { print $2 }' "$out/status.txt" | median)
    row "reading the state of all 144 tweaks under Wine, warm (first read of a process, cold: $cold ms)" \
        "$warm ms" "—" "—" "≤ 150 ms" "$(verdict "\"$warm\" != \"nan\" && $warm <= 150")"
    # Where a warm read's time goes, kind by kind (the last sample's extra read).
    kinds=$(awk '$1 == "status-kinds" { line = "" ; for (i = 2; i + 2 <= NF; i += 3) line = line sprintf("%s%s %s ms%s", sep(i), $i, $(i + 1), $(i + 2) == "-" ? "" : " (" $(i + 2) ")"); last = line }
                 function sep(i) { return i == 2 ? "" : ", " }
                 END { print last }' "$out/status.txt")
    notes="$notes
State of all 144 tweaks, one warm read by kind of target (time, number of reads; queries: the conditions and texts the walk asks, as a run does): $kinds."
else
    row "state of all 144 tweaks" "\`run_breakdown\` not built" "—" "—" "≤ 150 ms" "not measured"
fi

{
    echo "| figure | measured | floor | ratio | goal | result |"
    echo "|---|---|---|---|---|---|"
    printf '%s' "$rows"
    [ -z "$notes" ] || printf '%s\n' "$notes"
    echo
    echo "Medians of $runs runs (start-up: $runs starts of each program, taken in turn; hosts file:"
    echo "$((runs * 3)) runs at 1,000 lines, $runs at the larger sizes). $(date -u '+%Y-%m-%d %H:%M UTC'),"
    echo "$(nproc) cores, $(wine --version 2>/dev/null || echo Wine), $(x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null | sed 's/^/MinGW-w64 GCC /')."
} >"$results"
cat "$results"
