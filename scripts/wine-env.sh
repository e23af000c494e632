# Shared by the Wine scripts: never the user's own prefix, never a debugger, no Mono/Gecko prompts.
# Sourced; expects WINEPREFIX to be set by the caller. The prefix itself is made by prepare-prefix.sh.
export WINEDEBUG=-all
# mscoree/mshtml off: no Mono/Gecko install dialogs. winedbg off: a crash exits with code 5 instead
# of opening a debugger (or returning a random code that could pass as success).
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
WINE64=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
WINESERVER=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

# The build tree that holds a path: the nearest folder upwards with a CMakeCache.txt.
build_tree_of() {
    local dir
    dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd) || return 1
    while [ "$dir" != / ]; do
        if [ -f "$dir/CMakeCache.txt" ]; then echo "$dir"; return 0; fi
        dir=$(dirname "$dir")
    done
    return 1
}
