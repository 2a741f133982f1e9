# Sourced by the game's integration scripts, after fresh_home.sh.
#   store_windowed            the settings of a run that last ended in a window
#                             (ScreenMode 0): the next start opens an 800 x 600 window
#   require_whole_start <hov> fails (exit 1) when a headless start in a throwaway
#                             home stops at a file the game cannot open: a picture,
#                             sound or song lost from the build is a fault, never a skip
#   new_player_lines          headless script lines that make the new player Ash
#   level_one_clicks <n>      the clicks of n rounds of a loop that plays level 1
#   games_played <profile>    the games the profile file counts on level 1 (0 without it)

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

# A loop of clicks that plays level 1 whatever it deals, one "x y" line a click in
# client points of the 800 x 600 window, <n> rounds: the piles, the row slots, the
# hand, the score cards, the other seats, and a few rows of a grid over the table
# each round, which meet the tips' buttons wherever a tip stands. None lies on the
# menu button or on the results' Continue, so a finished game stays on its results.
level_one_clicks() {
    awk -v rounds="$1" '
    BEGIN {
        row = 0
        for (n = 0; n < rounds; n++) {
            print 120, 190; print 38, 190                          # draw and discard piles
            for (x = 160; x <= 480; x += 25) { print x, 190; print x, 100 }  # the rows
            for (x = 100; x <= 360; x += 20) print x, 340          # the hand
            for (x = 380; x <= 455; x += 15) print x, 410          # own score card
            print 543, 103; print 543, 273; print 543, 445         # the other seats
            for (y = 65; y <= 408; y += 171)                       # their score cards
                for (x = 700; x <= 780; x += 20) print x, y
            # Four rows of the grid (of twenty) a round, clear of the results button.
            for (r = 0; r < 4; r++) {
                gy = 40 + 25 * row; row = (row + 1) % 20
                for (x = 10; x <= 790; x += 25)
                    if (!(x >= 320 && x <= 470 && gy >= 480)) print x, gy
            }
        }
    }'
}

# Games played on level 1: bits 2-5 of the level's packed byte (offset 49).
games_played() {
    [ -f "$1" ] || { echo 0; return; }
    od -An -tu1 -j49 -N1 "$1" 2>/dev/null | awk '{ print int($1 / 4) % 16 }'
}
