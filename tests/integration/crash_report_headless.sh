#!/usr/bin/env bash
# The check program with "-crash" faults by a real invalid write: it must end by
# SIGSEGV, and crash.txt in the per-user data folder must name the fault, the check
# program as the module, its frames (named by the reporter program from the
# program's symbols, the faulting function first) and registers, and the
# application's lines.
# Usage: crash_report_headless.sh <path to widget_check>
set -u
program="$1"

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

report="$XDG_DATA_HOME/$(basename "$program")/crash.txt"
[ -f "$report" ] || fail "no $report"
grep -q "Crash report written to $report" "$log" || fail "stderr does not name the report"

expect() {
    grep -qE -e "$1" "$report" || { cat "$report" >&2; fail "crash.txt lacks: $1"; }
}
expect '^Exception: Access Violation \(code 0xc0000005\) at address [0-9A-F]{16} in thread [0-9A-F]+'$'\r''$'
expect "^Module: $(basename "$program")"$'\r''$'
# The logical address, named through the map file beside the program.
expect '^Logical Address: Tamo::CrashTestWrite\(\)\+0x[0-9A-F]+'$'\r''$'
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
