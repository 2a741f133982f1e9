#!/usr/bin/env bash
# The check program fetches a file from python3's own server on 127.0.0.1 while a
# demo is recorded; the replay, with the server gone, must log the same result and
# content (command 17 replayed, no connection made).
# Usage: http_demo_headless.sh <path to widget_check>
set -u
program="$1"

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root http-demo
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$root"' EXIT
fresh_home
export TAMO_WINDOW=headless TAMO_CLOCK=virtual

mkdir -p "$root/site"
printf 'fetched through the demo stream' >"$root/site/page.txt"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/site" >"$root/server.out" 2>/dev/null &
server_pid=$!
port=
for _ in $(seq 100); do
    port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$root/server.out" | head -1)"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || fail "python3's server did not start"

printf '3000 close\n' >"$root/script"
run() {
    local name="$1"
    shift
    (cd "$root/work" && WIDGET_CHECK_HTTP_GET="127.0.0.1:$port/page.txt" TAMO_HEADLESS_SCRIPT="$root/script" \
        timeout 30 "$program" "$@" 2>"$root/$name.log")
    local rc=$?
    log="$root/$name.log"
    [ "$rc" -eq 0 ] || fail "$name: exit code $rc"
}

run live -record "-demofile=$root/h.dmo"
grep -qx 'Http 0 fetched through the demo stream' "$root/live.log" || fail "the live GET did not finish"
kill "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=

run play -play "-demofile=$root/h.dmo"
diff <(grep '^Http' "$root/live.log") <(grep '^Http' "$root/play.log") >"$root/diff.log" ||
    { cat "$root/diff.log" >&2; fail "the replay's HTTP result differs"; }
exit 0
