#!/usr/bin/env bash
# Runs inside tests/wine-session: each Windows test program given, under the session's Wine server.
# Wine can exit 0 without running anything, so a program counts only by its own GoogleTest
# summary. A 32-bit program where only 64-bit ones run is counted as not run, never as passed.
# Writes "passed failed skipped notrun" totals to $TAVIS_WINE_TOTALS. Inside a print session
# that expects its printer (TAVIS_PRINT_EXPECTED=1, tests/cups-session --expect-printer), a test
# that skipped for want of a printer counts as failed: Wine did not see the session's printer.
# A program may be named relative to the current folder.
# A program that failed without its tests' own verdict (it ran no test, crashed, died of an X
# error, or ended non-zero with every test passed) is named, with why, on a line "PROGRAM: why" of
# the file $TAVIS_WINE_PROGRAM_FAILURES, for the run's summary (tests/run-summary.sh); it is
# counted in the totals already.
set -u
TAVIS_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$TAVIS_ROOT/tests/wine-env.sh"
wine_choose_mode || exit 1
passed=0 failed=0 skipped=0 bad=0 notrun=0

run_one() {
  (cd "$(dirname "$1")" && timeout 900 "$TAVIS_ROOT/tests/wine-exec" "$1" --gtest_color=no) >"$2" 2>&1
}

# The X error a program died of, as Xlib reported it: "BadWindow (invalid Window parameter) in
# X_CreateWindow"; nothing when there was none.
x_error() {
  awk '/X Error of failed request:/ { sub(/^.*X Error of failed request: */, ""); e = $0; next }
       e != "" && /Major opcode of failed request:/ { sub(/^[^(]*\(/, ""); sub(/\).*$/, ""); r = $0; exit }
       END { if (e != "") print e (r != "" ? " in " r : "") }' "$1"
}

# The test that was running when the program ended without its verdict ("Suite.Name"); nothing
# when every test it started ended.
running_test() {
  awk '/^\[ RUN      \] / { t = $4; next }
       /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] / { if ($4 == t) t = "" }
       END { if (t != "") print t }' "$1"
}

# What Wine's debugger said of a crash: "page fault on read access to 0x00000000 in 64-bit code
# (0x...)"; nothing when the program did not crash.
crash_cause() {
  sed -n 's/^Unhandled exception: *//p' "$1" | head -n1
}

# Each failure with what follows it (the values and the message) up to the next test.
failure_lines() {
  awk '/^\[  FAILED  \]/ { print; on = 0; next } /^\[/ { on = 0 } /Failure/ { on = 1 }
       on || /error/ { print }' "$1" | head -n 60
}

# A program that ended without its verdict (log, the test it was in, the crash's cause): its
# failures, that test, and the crash's cause and backtrace; the log's tail only when neither test
# nor cause is known (a debugger's thread list says nothing of where a program died).
report_no_verdict() {
  local t=$2 c=$3
  failure_lines "$1"
  [ -z "$t" ] || echo "	running: $t"
  if [ -n "$c" ]; then
    echo "	crashed: $c"
    awk '/^Backtrace:/ { on = 1; print; next } on && /^(=>)? *[0-9]+ 0x/ { print; next } on { exit }' "$1" | head -n 30
  elif [ -z "$t" ]; then
    tail -n 20 "$1"
  fi
}

program_failed() {  # name, why
  echo "$1: $2" >>"${TAVIS_WINE_PROGRAM_FAILURES:-/dev/null}"
}

for exe in "$@"; do
  # Each program runs in its own folder: a name relative to here would be lost there.
  case $exe in /*) ;; *) exe=$PWD/$exe ;; esac
  name=${exe#$TAVIS_ROOT/build/}
  if [ "$TAVIS_WINE_MODE_USED" = 3 ] && exe_is_32bit "$exe"; then
    echo "NOT RUN: $name (32-bit; this machine runs only 64-bit Windows programs)"
    notrun=$((notrun + 1))
    continue
  fi
  log=$(mktemp)
  start=$SECONDS
  run_one "$exe" "$log"
  rc=$?
  if [ $rc != 0 ] && [ ! -s "$log" ]; then
    # Seen once on a new prefix: the first program ended at once with nothing printed, while Wine
    # was still settling. Once more, and said, so a second silent end is a failure.
    echo "RETRY: $name ended with exit $rc and printed nothing; running it once more"
    sleep 2
    run_one "$exe" "$log"
    rc=$?
  fi
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n1)
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -n1)
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -n1)
  total=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tail -n1)
  # Xlib ends a program at an X error it does not expect, whatever the program was doing.
  xerror=$(x_error "$log")
  why=""
  if [ -z "$total" ]; then
    why="ran no test (exit $rc)"
    running=$(running_test "$log") crash=$(crash_cause "$log")
    [ -z "$running" ] || why="ended in $running without its verdict (exit $rc)"
    [ -z "$crash" ] || why="crashed${running:+ in $running} (${crash%% (0x*})"
    [ -z "$xerror" ] || why="died of an X error${running:+ in $running} ($xerror)"
    echo "FAILED: $name $why:"
    report_no_verdict "$log" "$running" "$crash"
    bad=$((bad + 1))
  else
    p=${p:-0}; f=${f:-0}; s=${s:-0}
    if [ "${TAVIS_PRINT_EXPECTED:-}" = 1 ]; then
      unseen=$(grep -c '^no printer (run in tests/cups-session)' "$log")
      if [ "$unseen" -gt 0 ]; then
        echo "FAILED: $name: $unseen printing tests skipped for want of a printer inside the print session:"
        grep -B1 -A2 '^no printer (run in tests/cups-session)' "$log" | grep '^\[  SKIPPED \]' | head -n 20
        s=$((s - unseen)); f=$((f + unseen))
      fi
    fi
    passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
    echo "wine $name: $p passed, $f failed, $s skipped (exit $rc, $((SECONDS - start)) s)"
    if [ "$f" != 0 ] || [ "$rc" != 0 ]; then
      failure_lines "$log"
      [ "$f" = 0 ] && bad=$((bad + 1)) why="ended with exit $rc, no test failed"
      if [ -n "$xerror" ]; then
        why="died of an X error ($xerror)"
        echo "FAILED: $name $why"
      fi
    fi
  fi
  [ -z "$why" ] || program_failed "$name" "$why"
  rm -f "$log"
done
echo "$passed $((failed + bad)) $skipped $notrun" > "${TAVIS_WINE_TOTALS:-/dev/null}"
[ $((failed + bad)) = 0 ]
