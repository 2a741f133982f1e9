# Sourced by the game's integration scripts, after fresh_home.sh.
#   store_windowed            the settings of a run that last ended in a window
#                             (ScreenMode 0): the next start opens an 800 x 600 window
#   require_whole_start <hov> fails (exit 1) when a headless start in a throwaway
#                             home stops at a file the game cannot open: a picture,
#                             sound or song lost from the build is a fault, never a skip

store_windowed() {
    mkdir -p "$XDG_CONFIG_HOME/tamo"
    printf 'tamo-settings 1\n[]\nScreenMode=4:%%00%%00%%00%%00\n' \
        >"$XDG_CONFIG_HOME/tamo/tamo workshop%5Chov.settings"
}

require_whole_start() {
    local probe box
    probe="$(mktemp -d "${TMPDIR:-/tmp}/hov-probe-XXXXXX")"
    mkdir -p "$probe/runtime" && chmod 700 "$probe/runtime"
    printf '1 close\n' >"$probe/script"
    (
        export HOME="$probe" XDG_CONFIG_HOME="$probe/config" XDG_DATA_HOME="$probe/data"
        export XDG_CACHE_HOME="$probe/cache" XDG_RUNTIME_DIR="$probe/runtime"
        TAMO_WINDOW=headless TAMO_CLOCK=virtual TAMO_HEADLESS_SCRIPT="$probe/script" \
            "$1" >/dev/null 2>"$probe/stderr"
    )
    box="$(grep -m1 '^MessageBox: .* could not be opened' "$probe/stderr")"
    rm -rf "$probe"
    if [ -n "$box" ]; then
        echo "FAIL: the game does not start whole: $box"
        exit 1
    fi
}
