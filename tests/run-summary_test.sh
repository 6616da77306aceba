#!/usr/bin/env bash
# The test run's last line tells the truth: a session that failed (no sound, camera or printer)
# with every test passed counts as a failure there, and is named on the line just above it; a
# run that failed with no failure counted never reads "0 failed"; a Windows test program that died
# of an X error or crashed is named there as such, with the test it was in; and scripts/test ends
# so.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/run-summary.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # name, wanted last two lines (joined by "|"), run_summary's arguments...
  local name=$1 want=$2
  shift 2
  local got
  got=$(run_summary "$@" | tail -n 2 | paste -sd'|')
  [ "$got" = "$want" ] || { echo "FAILED: $name: got \"$got\", wanted \"$want\""; failed=1; }
}
: >"$work/none"
printf 'printer: no print job reached the printer\n' >"$work/printer"
printf 'sound: no sound came out\ncamera: no camera was attached\n' >"$work/two"
check "all passed" "10 passed, 0 failed, 2 skipped" 10 0 2 0 "$work/none" 0
check "printer session failed" \
  "FAILED: printer session (no print job reached the printer)|10 passed, 1 failed, 2 skipped" \
  10 0 2 0 "$work/printer" 1
check "two sessions failed beside a failed test" \
  "FAILED: sound session (no sound came out); camera session (no camera was attached)|10 passed, 3 failed, 2 skipped" \
  10 1 2 0 "$work/two" 1
check "failed with no failure counted" \
  "FAILED: the run (status 1, no failure counted)|10 passed, 1 failed, 2 skipped" 10 0 2 0 "$work/none" 1
check "programs not run" \
  "FAILED: printer session (no print job reached the printer)|5 passed, 1 failed, 0 skipped, 20 programs not run" \
  5 0 0 20 "$work/printer" 1
check "a missing failures file" "8 passed, 2 failed, 0 skipped" 8 2 0 0 "$work/absent" 1 2>/dev/null

# A Windows test program that dies of an X error, through tests/wine-run-tests.sh: "wine" here is a
# stand-in that plays the test programs (one passes, one dies as Xlib ends a program).
mkdir "$work/bin"
cat >"$work/bin/wine" <<'STANDIN'
#!/bin/sh
echo "[==========] Running 2 tests from 1 test suite."
case $1 in
  *passes.exe)
    echo "[==========] 2 tests from 1 test suite ran. (5 ms total)"
    echo "[  PASSED  ] 2 tests." ;;
  *dies.exe)
    echo "X Error of failed request:  BadWindow (invalid Window parameter)"
    echo "  Major opcode of failed request:  1 (X_CreateWindow)"
    echo "  Resource id in failed request:  0x400008"
    exit 1 ;;
  *crashes.exe)
    # As Wine's debugger reports a crash: the cause, the backtrace, then threads and the system.
    echo "[ RUN      ] Drag.Passes"
    echo "[       OK ] Drag.Passes (10 ms)"
    echo "[ RUN      ] Drag.Crashes"
    echo "Unhandled exception: page fault on read access to 0x00000008 in 64-bit code (0x0000000140001234)."
    echo "Register dump:"
    echo " rip:0000000140001234 rsp:000000000011fd00"
    echo "Backtrace:"
    echo "=>0 0x0000000140001234 in crashes (+0x1234) (0x000000000011fd00)"
    echo "  1 0x0000000140005678 in crashes (+0x5678) (0x000000000011fe00)"
    echo "0x0000000140001234 crashes+0x1234: movq 0x8(%rax),%rax"
    echo "Modules:"
    for i in $(seq 1 30); do echo "	000000$i    0     wine_thread"; done
    echo "System information:"
    exit 0 ;;
esac
STANDIN
chmod +x "$work/bin/wine"
touch "$work/passes.exe" "$work/dies.exe" "$work/crashes.exe"
: >"$work/programs"
PATH="$work/bin:$PATH" TAVIS_WINE_MODE_USED=1 TAVIS_WINE_MODE_WHY=test TAVIS_WINE_TOTALS="$work/totals" \
  TAVIS_WINE_PROGRAM_FAILURES="$work/programs" \
  "$root/tests/wine-run-tests.sh" "$work/passes.exe" "$work/dies.exe" >"$work/run.log" 2>&1
read -r wp wf ws wn <"$work/totals"
check "a program died of an X error" \
  "FAILED: $work/dies.exe died of an X error (BadWindow (invalid Window parameter) in X_CreateWindow)|2 passed, 1 failed, 0 skipped" \
  "$wp" "$wf" "$ws" "$wn" "$work/none" 1 "$work/programs"
# A program that crashed is named with the test it was in and the cause, and its log shows where
# (the backtrace), not the debugger's list of threads that ends it.
: >"$work/programs"
PATH="$work/bin:$PATH" TAVIS_WINE_MODE_USED=1 TAVIS_WINE_MODE_WHY=test TAVIS_WINE_TOTALS="$work/totals" \
  TAVIS_WINE_PROGRAM_FAILURES="$work/programs" \
  "$root/tests/wine-run-tests.sh" "$work/crashes.exe" >"$work/run.log" 2>&1
read -r wp wf ws wn <"$work/totals"
check "a program crashed" \
  "FAILED: $work/crashes.exe crashed in Drag.Crashes (page fault on read access to 0x00000008 in 64-bit code)|0 passed, 1 failed, 0 skipped" \
  "$wp" "$wf" "$ws" "$wn" "$work/none" 1 "$work/programs"
grep -q '^=>0 0x0000000140001234 in crashes' "$work/run.log" && ! grep -q 'wine_thread' "$work/run.log" \
  || { echo "FAILED: a crash's report shows no backtrace, or the thread list:"; cat "$work/run.log"; failed=1; }
tail -n 3 "$root/scripts/test" | grep -q '^run_summary ' \
  || { echo "FAILED: scripts/test does not end with run_summary"; failed=1; }
grep -q 'TAVIS_SESSION_FAILURES=' "$root/scripts/test" \
  || { echo "FAILED: scripts/test does not collect the sessions' failures"; failed=1; }
[ $failed = 0 ] && echo "run-summary: all checks passed"
exit $failed
