#!/usr/bin/env bash
# A second run of one step of each kind of generated content gives the bytes the build
# made: a font, a picture group, the sound effects and two pieces of music (the Ogg
# jingle and the tracker module, from a music list of just their descriptions).
# Usage: reproducible.sh <assetgen> <source dir> <asset dir> --faces DIR [--faces DIR ...]
set -u
assetgen="$1"
source="$2"
assets="$3"
shift 3
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every file the second run wrote matches the build's file of that name.
same_as_build() {
    local folder="$1" count=0 file
    while IFS= read -r file; do
        cmp -s "$folder/$file" "$assets/$file" || fail "$file differs from the build's"
        count=$((count + 1))
    done < <(cd "$folder" && find . -type f -name '*.*' ! -name '*.stamp' ! -name '*.d' | sed 's|^\./||')
    [ "$count" -gt 0 ] || fail "the second run in $folder wrote nothing"
    echo "$count files as the build made them ($folder)"
}

mkdir -p "$out/font/fonts"
"$assetgen" font --input "$source/data/fonts/Button.font" --output "$out/font/fonts/Button.txt" \
    "$@" >/dev/null || fail "the font step failed"
same_as_build "$out/font"

"$assetgen" pictures --group cards --texts "$source/data/texts/builtin.txt" \
    --levels "$source/data/levels" --output "$out/pictures" "$@" >/dev/null ||
    fail "the picture step failed"
same_as_build "$out/pictures"

"$assetgen" sounds --texts "$source/data/texts/builtin.txt" --output "$out/sounds" >/dev/null ||
    fail "the sound step failed"
same_as_build "$out/sounds"

# The jingle's and the module's descriptions, as the music list gives them.
awk -v RS= '/File=jingle\.ogg|File=track6\.xm/ { print; print "" }' \
    "$source/data/music/music.txt" >"$out/list.txt"
[ "$(grep -c '^File=' "$out/list.txt")" = 2 ] || fail "the music list lost the jingle or the module"
mkdir -p "$out/music/music"
"$assetgen" music --list "$out/list.txt" --output "$out/music/music" >/dev/null ||
    fail "the music step failed"
same_as_build "$out/music"
