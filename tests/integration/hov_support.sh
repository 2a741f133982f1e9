# Sourced by the game's integration scripts, after fresh_home.sh.
#   store_windowed            the settings of a run that last ended in a window
#                             (ScreenMode 0): the next start opens an 800 x 600 window
#   require_whole_start <hov> fails (exit 1) when a headless start in a throwaway
#                             home stops at a file the game cannot open: a picture,
#                             sound or song lost from the build is a fault, never a skip
#   new_player_lines          headless script lines that make the new player Ash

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

# The script lines of a first start's way to a new player, in client points of the
# 800 x 600 window: the first tip's button, the name field, the name Ash, OK.
new_player_lines() {
    cat <<'EOF'
8100 mouse-move 397 214
8200 mouse-down left
8250 mouse-up left
8500 mouse-move 400 170
8600 mouse-down left
8650 mouse-up left
8800 text Ash
9100 mouse-move 396 504
9200 mouse-down left
9250 mouse-up left
EOF
}
