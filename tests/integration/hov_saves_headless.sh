#!/usr/bin/env bash
# The game's saves when the disk does not take them, headless on the virtual clock,
# with the home folders on a small file system of their own (a tmpfs in a private
# mount namespace: as root directly, otherwise in a user namespace of our own).
# Usage: hov_saves_headless.sh <path to hov> full-disk|read-only-home|fifo
#   full-disk       the tmpfs filled to its last page
#   read-only-home  the tmpfs mounted read-only
#   fifo            FIFOs where the game reads a profile, a cached sound, a level
#                   file and its second archive: the start goes on or ends in order
# Each save that fails is told once in the game's box; no file is lost: the files
# there stay as they were, a damaged profile included until its copy can be
# written, and the temporaries of saves killed part way are cleared at start-up.
set -u
hov="$1"
mode="${2:-full-disk}"
here="$(cd "$(dirname "$0")" && pwd)"

# A mount of our own needs a mount namespace of our own.
if [ "$mode" != fifo ] && [ -z "${HOV_SAVES_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then flags=(-m); else flags=(-r -m); fi
    if ! unshare "${flags[@]}" true 2>/dev/null; then
        echo "SKIP: no private mount namespace (unshare ${flags[*]} is refused here), so no small file system to fill"
        exit 77
    fi
    HOV_SAVES_NAMESPACE=1 exec unshare "${flags[@]}" bash "$0" "$@"
fi

. "$here/fresh_home.sh"
. "$here/hov_support.sh"
require_whole_start "$hov"
fresh_home_root hov-saves
disk="$root/disk"
# The tmpfs goes first: what is on it goes with it.
trap 'umount "$disk" 2>/dev/null; rm -rf "$root"' EXIT
fresh_home
export TAMO_WINDOW=headless TAMO_CLOCK=virtual
cd "$root/work" || exit 1

# One box line of the run's log per box, in order.
boxes() { grep '^MessageBox' "$log"; }

# The run's end was orderly: exit code 0 and the frame counts printed.
run_game() {
    TAMO_HEADLESS_SCRIPT="$1" timeout -k 5 60 "$hov" 2>"$log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "$2: exit code $rc"
    grep -q "^Update Count  = " "$log" || fail "$2: no orderly end"
}

if [ "$mode" = fifo ]; then
    # A FIFO nobody writes would hold a blocking open or read for ever.
    game="$root/game"
    mkdir -p "$game"
    cp -r "$(dirname "$hov")"/* "$game/"
    data="$XDG_DATA_HOME/Tamo Workshop/Hov"
    printf '1500 close\n' >"$root/script"
    # A first run fills the sound cache; its files are the ones replaced below.
    TAMO_HEADLESS_SCRIPT="$root/script" timeout -k 5 60 "$game/hov" 2>"$log" || fail "first run"
    cached="$(find "$data/cached" -name '*.wav' -type f | head -n 1)"
    [ -n "$cached" ] || fail "no cached sound after a first run"
    store_windowed
    printf 'tamo-settings 1\n[]\nScreenMode=4:%%00%%00%%00%%00\nLastProfile=4:%%00%%00%%00%%00\n' \
        >"$XDG_CONFIG_HOME/tamo/tamo workshop%5Chov.settings"
    rm -f "$cached"
    mkfifo "$data/profile0.dat" "$cached"
    mkdir -p "$game/levels"
    rm -f "$game/levels/level1.txt"
    mkfifo "$game/levels/level1.txt"
    TAMO_HEADLESS_SCRIPT="$root/script" timeout -k 5 60 "$game/hov" 2>"$log"
    rc=$?
    [ "$rc" -eq 0 ] || fail "profile, sound and level FIFOs: exit code $rc"
    grep -q "^Update Count  = " "$log" || fail "no orderly end"
    boxes && fail "a box for files the archive or the source stands in for"
    grep -q "^Profile $data/profile0.dat cannot be read" "$log" || fail "the profile FIFO is not named"
    [ -p "$data/profile0.dat" ] || fail "the profile FIFO was removed"
    # The archive itself: the start ends as for a damaged one.
    mv "$game/data.wad" "$root/data.wad"
    mkfifo "$game/data.wad"
    TAMO_HEADLESS_SCRIPT="$root/script" timeout -k 5 60 "$game/hov" 2>"$log"
    rc=$?
    [ "$rc" -eq 1 ] || fail "archive FIFO: exit code $rc"
    grep -q "The archive $game/data.wad is missing or damaged" "$log" ||
        fail "the box does not name the archive"
    echo "PASS: $mode"
    exit 0
fi

# The home on a small tmpfs.
mkdir -p "$disk"
mount -t tmpfs -o size=1m,mode=0700 tmpfs "$disk" || {
    echo "SKIP: a tmpfs cannot be mounted here"
    exit 77
}
export HOME="$disk/home" XDG_CONFIG_HOME="$disk/config" XDG_DATA_HOME="$disk/data"
export XDG_CACHE_HOME="$disk/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
data="$XDG_DATA_HOME/Tamo Workshop/Hov"
settings="$XDG_CONFIG_HOME/tamo/tamo workshop%5Chov.settings"

make_unwritable() {
    case "$mode" in
    full-disk)
        dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
        [ "$(stat -f -c %a "$disk")" -eq 0 ] || fail "the disk is not full"
        ;;
    read-only-home)
        mount -o remount,bind,ro "$disk" || fail "the tmpfs cannot be made read-only"
        ;;
    esac
}
make_writable() {
    case "$mode" in
    full-disk) rm -f "$disk/filler" ;;
    read-only-home) mount -o remount,bind,rw "$disk" || fail "the tmpfs cannot be made writable" ;;
    esac
}

# A new player, Ash, on the player screen that a start without profiles shows
# (windowed, frame points), then the close.
{
    new_player_lines
    echo "11000 close"
} >"$root/new-player"
# Ash's window mode changed twice (each change saves the profile), then the close.
cat >"$root/mode-changes" <<'EOF'
9000 key 13 down alt
9050 key 13 up alt
9500 key 13 down alt
9550 key 13 up alt
10500 close
EOF
printf '9000 close\n' >"$root/close"

profile_box="MessageBox: [Hov] Ash's progress could not be saved: $data/profile0.dat cannot be written."
settings_box="MessageBox: [Hov] The settings could not be saved: $settings cannot be written."

# 1. A new player while nothing can be written: told once for the profile and once
# for the settings, and the game goes on to its end.
store_windowed
make_unwritable
run_game "$root/new-player" "new player"
boxes >"$root/boxes"
grep -cF "$profile_box" "$root/boxes" | grep -qx 1 || fail "new player: not one profile box"
grep -cF "$settings_box" "$root/boxes" | grep -qx 1 || fail "new player: not one settings box"
[ "$(wc -l <"$root/boxes")" -eq 2 ] || fail "new player: other boxes"
[ -e "$data/profile0.dat" ] && fail "new player: a profile file on an unwritable disk"
make_writable

# 2. The same with room: no box, the player's file and the settings are there.
run_game "$root/new-player" "new player with room"
boxes && fail "a box with room on the disk"
[ -s "$data/profile0.dat" ] || fail "no profile file with room"
grep -q "^LastProfile=" "$settings" || fail "no current profile in the settings"

# 3. A damaged profile and a killed save's temporary beside Ash's file, and a setting
# whose next save will change the file; then nothing can be written.
head -c 40 /dev/urandom >"$data/profile1.dat"
sleep 0 &
gone=$!
wait "$gone"
: >"$data/.profile0.dat.tmp$gone-7"
sed -i '/^MusicVolume=/d' "$settings"
for f in profile0.dat profile1.dat; do cp "$data/$f" "$root/$f.before"; done
cp "$settings" "$root/settings.before"
make_unwritable
run_game "$root/mode-changes" "mode changes"
boxes >"$root/boxes"
grep -cF "$profile_box" "$root/boxes" | grep -qx 1 || fail "mode changes: not one profile box"
grep -cF "$settings_box" "$root/boxes" | grep -qx 1 || fail "mode changes: not one settings box"
[ "$(wc -l <"$root/boxes")" -eq 2 ] || fail "mode changes: other boxes"
for f in profile0.dat profile1.dat; do
    cmp -s "$data/$f" "$root/$f.before" || fail "$f changed or lost"
done
cmp -s "$settings" "$root/settings.before" || fail "the settings file changed or was lost"
ls "$data" | grep -q damaged && fail "a damaged copy on an unwritable disk"
if [ "$mode" = full-disk ]; then
    [ -e "$data/.profile0.dat.tmp$gone-7" ] && fail "the killed save's temporary is still there"
fi

# 4. Room again: the damaged profile is copied and only then removed, the temporary
# is gone, and nothing is told.
make_writable
run_game "$root/close" "with room again"
boxes && fail "a box with room again"
cmp -s "$data/profile1.damaged" "$root/profile1.dat.before" || fail "no copy of the damaged profile"
[ -e "$data/profile1.dat" ] && fail "the damaged profile was not removed after its copy"
[ -e "$data/.profile0.dat.tmp$gone-7" ] && fail "the killed save's temporary is still there"
[ -s "$data/profile0.dat" ] || fail "Ash's profile is lost"
grep -q "^MusicVolume=" "$settings" || fail "the settings were not saved with room again"
echo "PASS: $mode"
