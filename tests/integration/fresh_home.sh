# Sourced by the integration scripts. Makes "$root", a temporary folder removed on
# exit, and points the user's home, config, data, cache and runtime folders into
# it, so a run reads and writes nothing of the real user's.
#   fresh_home_root <name>   make $root (call once)
#   fresh_home               (re)create the folders empty and export the paths
#   fail <message>           print the message, the program output and what a
#                            sourced helper adds (fail_details, when defined), exit 1
# A script with its own clean-up sets its trap after fresh_home_root.

fresh_home_root() {
    root="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
    trap 'rm -rf "$root"' EXIT
    log="$root/stderr"
}

fresh_home() {
    rm -rf "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/work"
    mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/work"
    chmod 700 "$root/runtime"
    export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
    export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
}

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output ---" >&2
    cat "$log" >&2 2>/dev/null
    declare -F fail_details >/dev/null && fail_details >&2
    exit 1
}
