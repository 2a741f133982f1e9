# Sourced by the integration scripts that need an X server, after fresh_home.sh.
#   xvfb_skip_unless_installed <tool>...   exits 77 (skip) when Xvfb or one of the
#       named tools is not installed
#   xvfb_start_home <name> <screen> [option...]   a fresh home (as fresh_home_root
#       and fresh_home), then xvfb_start_server <screen> [option...]
#   xvfb_start_server <screen> [option...]   Xvfb with one screen of <screen> (e.g.
#       1280x1024x24) and the given server options on a free display, exported as
#       DISPLAY. The server, and the program whose id the script keeps in $program,
#       end with the script; xvfb_stop_server ends it before.
#   xvfb_state   a line saying whether the server still runs and answers
#   xvfb_wait_for_window <title>   sets $window to the window of that title, or to
#       "" when none appears in 10 seconds or $program ends first
#   xvfb_wait_for_end <seconds> <message>   waits up to that long for $program to
#       end: fails with the message while it still runs, else sets $rc to its exit
#       code and clears $program
server=""
program=""

xvfb_skip_unless_installed() {
    local tool
    for tool in Xvfb "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

xvfb_cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$root"
}

xvfb_start_home() {
    fresh_home_root "$1"
    trap xvfb_cleanup EXIT
    fresh_home
    shift
    xvfb_start_server "$@"
}

xvfb_stop_server() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    server=""
}

xvfb_start_server() {
    local screen="$1"
    shift
    # A free display number: the server writes it to the descriptor it is given.
    # Servers started at the same moment by tests running side by side may reach
    # for the same number; the one that loses is started again.
    # Xvfb takes a number by binding its socket before it holds the number's lock, so
    # two servers reaching for one number can both bind, and the one that loses
    # removes the winner's socket as it ends: a client started next cannot connect.
    # Starts are therefore one at a time across the tests running side by side, each
    # held until its server answers.
    # The server never resets: by default it starts afresh whenever its last client
    # leaves (a check's xdotool, a program that ended before the next one starts), and
    # a program that connects just then is turned away ("x11 not available"), though
    # a connection a moment later succeeds.
    exec 4>"${TMPDIR:-/tmp}/tamo-xvfb-start.lock"
    flock 4
    local attempt
    for attempt in 1 2 3; do
        exec 3>"$root/display"
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 2>"$root/xvfb.log" 4>&- &
        server=$!
        exec 3>&-
        for _ in $(seq 1 100); do
            [ -s "$root/display" ] && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$root/display" ] && xvfb_answers ":$(head -n1 "$root/display")"; then
            export DISPLAY=":$(head -n1 "$root/display")"
            exec 4>&-
            return
        fi
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=""
        : >"$root/display"
        sleep 0.$attempt
    done
    exec 4>&-
    fail "Xvfb did not start: $(cat "$root/xvfb.log")"
}

# Whether the server just started answers on display $1. A server that named its
# display can still lose it to one started beside it and end; with xdotool the
# server is also asked for its screen, so a client that connects next finds it.
xvfb_answers() {
    local _
    for _ in $(seq 1 100); do
        kill -0 "$server" 2>/dev/null || return 1
        if ! command -v xdotool >/dev/null 2>&1; then
            sleep 0.1
            kill -0 "$server" 2>/dev/null
            return
        fi
        DISPLAY="$1" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# One line on the server for a failure's message: whether it still runs and answers,
# and the last line of its log.
xvfb_state() {
    local state="X server $DISPLAY"
    if ! kill -0 "$server" 2>/dev/null; then
        state="$state has ended"
    elif command -v xdotool >/dev/null 2>&1 && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
        state="$state runs but does not answer"
    else
        state="$state answers"
    fi
    echo "$state; its log: $(tail -n1 "$root/xvfb.log" 2>/dev/null)"
}

# Added to every failure's message: the server's state, its log and the sockets of
# all servers on the machine (a server that lost its socket cannot be reached).
fail_details() {
    [ -n "$server" ] || return 0
    echo "--- X server ---"
    xvfb_state
    tail -n 5 "$root/xvfb.log" 2>/dev/null
    echo "sockets: $(ls /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')"
    echo "abstract sockets: $(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null | sort -u | tr '\n' ' ')"
}

xvfb_wait_for_window() {
    window=""
    for _ in $(seq 1 200); do
        kill -0 "$program" 2>/dev/null || break
        # xdotool's search by name does not see SDL's windows, so every window is
        # listed and asked for its name.
        for candidate in $(xdotool search --class '' 2>/dev/null); do
            [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = "$1" ] && window="$candidate"
        done
        [ -n "$window" ] && break
        sleep 0.05
    done
}

xvfb_wait_for_end() {
    local _
    for _ in $(seq 1 $(($1 * 20))); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$program" 2>/dev/null && fail "$2"
    wait "$program"
    rc=$?
    program=""
}
