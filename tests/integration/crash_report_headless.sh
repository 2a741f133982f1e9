#!/usr/bin/env bash
# The check program with "-crash" faults by a real invalid write: it must end by
# SIGSEGV, and crash.txt in the per-user data folder must name the fault, the check
# program as the module, its frames (named by the reporter program from the
# program's symbols, the faulting function first) and registers, and the
# application's lines. The reporter shows "Fatal Error!" with only "Close Now"
# while no report server is set; with one, a scripted user sends the report to a
# sink on loopback, which fails it once (Retry) and then takes it.
# Usage: crash_report_headless.sh <path to widget_check> <path to settings_store>
#        <path to upload_sink.py>
set -u
program="$1"
settings="$2"
sink="$3"
key='Tamo Games\WidgetCheck'

. "$(cd "$(dirname "$0")" && pwd)/fresh_home.sh"
fresh_home_root crash-report
fresh_home
export TAMO_WINDOW=headless TAMO_CLOCK=virtual
unset TAMO_CRASH_HANDLER
cd "$root/work" || exit 1

printf '500 close\n' >"$root/script"
TAMO_HEADLESS_SCRIPT="$root/script" "$program" -crash 2>"$log"
rc=$?
[ "$rc" -eq $((128 + 11)) ] || fail "exit code $rc, not SIGSEGV"

# The application's data folder: it was set before the options were read.
report="$XDG_DATA_HOME/Tamo Games/WidgetCheck/crash.txt"
[ -f "$report" ] || fail "no $report"
grep -q "Crash report written to $report" "$log" || fail "stderr does not name the report"

expect() {
    grep -qE -e "$1" "$report" || { cat "$report" >&2; fail "crash.txt lacks: $1"; }
}
expect '^Exception: Access Violation \(code 0xc0000005\) at address [0-9A-F]{16} in thread [0-9A-F]+'$'\r''$'
expect "^Module: $(basename "$program")"$'\r''$'
# The logical address, named through the map file beside the program.
expect '^Logical Address: Tamo::CrashTestWrite\(\)\+0x[0-9A-F]+'$'\r''$'
# and its source line, from the map's line records (the program's DWARF line table).
expect '^    .*/framework/app/CommandLine\.cpp line [0-9]+ \+0x[0-9A-F]+'$'\r''$'
# The reporter named the walk's frames from the program's symbols.
expect '^[0-9A-F]{16} [0-9A-F]{16} Tamo::CrashTestWrite\(\)\+[0-9A-F]+'$'\r''$'
expect '^[0-9A-F]{16} [0-9A-F]{16} main\+[0-9A-F]+'
expect '^Params: [0-9A-F]{16} [0-9A-F]{16} [0-9A-F]{16} [0-9A-F]{16}'$'\r''$'

expect '^RAX:[0-9A-F]{16} RBX:[0-9A-F]{16} RCX:[0-9A-F]{16} RDX:[0-9A-F]{16} RSI:[0-9A-F]{16} RDI:[0-9A-F]{16}'
expect '^R8:[0-9A-F]{16} .* R15:[0-9A-F]{16}'
expect '^RIP:[0-9A-F]{16} RSP:[0-9A-F]{16}  RBP:[0-9A-F]{16}'
expect '^CS:[0-9A-F]{4} SS:[0-9A-F]{4} DS:[0-9A-F]{4} ES:[0-9A-F]{4} FS:[0-9A-F]{4} GS:[0-9A-F]{4}'
expect '^Flags:[0-9A-F]{8}'
expect '^Linux Ver: .+ Build '
expect '^Time Loaded: [0-9]{2}:[0-9]{2}:[0-9]{2}'
expect '^DDraw Ver: [0-9]+\.[0-9]+\.[0-9]+'$'\r''$'

# The reporter's one window, no server set: "Close Now" across it, nothing else. The
# crashed process showed no window of its own.
[ "$(grep -c '^Dialog: ' "$log")" -eq 1 ] || fail "not exactly one window shown"
grep -q '^Dialog \[Fatal Error!\] 400 x 300, always on top$' "$log" || fail "no Fatal Error! window"
grep -qE '^  button [0-9]+ at 8, 268 size 384 x 24, Arial 9 bold, enabled: \[Close Now\]$' "$log" ||
    fail "Close Now is not the one 384-wide button"
grep -q 'Send Report' "$log" && fail "an upload was offered with no report server"
grep -q '^Dialog \[Fatal Error!\] answered' "$log" || fail "the window was not answered"
# The application existed, so the report went to the clipboard too.
grep -q '^Crash report copied to the clipboard$' "$log" || fail "the report was not copied"

# A setting that is no plain host offers no upload either.
"$settings" "$key" set-string ReportServerHost 'http://h' || fail "cannot set the server"
TAMO_HEADLESS_SCRIPT="$root/script" "$program" -crash 2>"$log"
grep -q 'Send Report' "$log" && fail "an upload was offered for http://h"

# With a server: Send Report, the user's words, Continue; the sink fails the first
# request, the box is answered Retry, and the second is taken.
printf '%s\n' 'Fatal Error!: press Send Report' \
    'Error Details: type 11 It broke\nwhen I clicked' 'Error Details: press Continue' \
    >"$root/dialogs"
python3 "$sink" "$root/sink.log" 500 200 >"$root/sink.port" &
sink_pid=$!
trap 'kill $sink_pid 2>/dev/null; rm -rf "$root"' EXIT
for _ in $(seq 50); do grep -q port "$root/sink.port" && break; sleep 0.1; done
port=$(sed -n 's/^port //p' "$root/sink.port")
[ -n "$port" ] || fail "the sink did not start"
"$settings" "$key" set-string ReportServerHost "127.0.0.1:$port" || fail "cannot set the server"
TAMO_HEADLESS_DIALOG_SCRIPT="$root/dialogs" TAMO_HEADLESS_BOX_ANSWER=4 \
    TAMO_HEADLESS_SCRIPT="$root/script" "$program" -crash 2>"$log"
rc=$?
[ "$rc" -eq $((128 + 11)) ] || fail "exit code $rc after the upload"
wait $sink_pid || fail "the sink did not take two requests"
for caption in 'Fatal Error!' 'Error Details' 'Submitting Report'; do
    grep -q "^Dialog \[$caption\] " "$log" || fail "no $caption window"
done
[ "$(grep -c 'Connection Failed' "$log")" -ge 1 ] || fail "the failure was not asked about"
[ "$(grep -c '^request 1 127.0.0.1:'"$port"'$' "$root/sink.log")" -eq 2 ] ||
    { cat "$root/sink.log" >&2; fail "not two whole requests"; }
python3 - "$root/sink.log" "$report" <<'PY' || fail "the uploaded fields differ"
import sys
log = open(sys.argv[1], "rb").read()
report = open(sys.argv[2], "rb").read()
at, requests = 0, []
while at < len(log):
    end = log.index(b"\n", at)
    head = log[at:end]
    at = end + 1
    if head.startswith(b"request "):
        requests.append([])
        continue
    end = log.index(b"\n", at)
    size = int(log[at:end])
    at = end + 1
    requests[-1].append((head.decode(), log[at:at + size]))
    at += size + 1
want = ["prod", "version", "usertext", "errortitle", "errortext"]
for parts in requests:
    names = [name for name, _ in parts]
    assert names == want, names
    values = dict(parts)
    assert values["usertext"] == b"It broke\r\nwhen I clicked", values["usertext"]
    assert values["errortext"] + b"\r\n" == report, "errortext is not crash.txt"
    assert values["errortitle"].startswith(b"Exception at "), values["errortitle"]
PY

# The report is made afresh at every crash.
printf 'stale\n' >"$report"
TAMO_HEADLESS_SCRIPT="$root/script" "$program" -crash 2>"$log"
grep -q stale "$report" && fail "crash.txt was not truncated"

# Turned off, the system's own end comes with no report.
rm -f "$report"
TAMO_CRASH_HANDLER=off TAMO_HEADLESS_SCRIPT="$root/script" "$program" -crash 2>"$log"
rc=$?
[ "$rc" -eq $((128 + 11)) ] || fail "exit code $rc with the handler off"
[ -f "$report" ] && fail "a report with the handler off"
exit 0
