# The boxes whose plan (vorlisk-cli plan, TAB-separated) writes registry values and does nothing but
# registry calls, queries and pauses, joined with "," in plan order: the tweaks a .reg file or a
# registry comparison covers whole.
# Usage: awk -F'\t' -f scripts/registry-only-tweaks.awk PLAN
!($1 in seen) { seen[$1] = 1; order[++n] = $1 }
$2 ~ /^(SetDword|SetString|DeleteValue)$/ { writes[$1] = 1 }
$2 !~ /^(SetDword|SetString|DeleteValue|KeyExists|Is64BitOs|GetWindowsDir|Pause)$/ { other[$1] = 1 }
END {
    for (i = 1; i <= n; i++) if (order[i] in writes && !(order[i] in other)) { list = list sep order[i]; sep = "," }
    print list
}
