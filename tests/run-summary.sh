# Sourced by scripts/test: the run's closing lines. A session that failed (no sound, no camera, no
# printer: each writes "name: why" to the failures file) counts as one failure and is named on a
# line of its own just above the last line, so that the last line never reads "0 failed" for a
# run that failed; CI reads that last line ("N passed, N failed[, N skipped...]"). A Windows test
# program that failed without its tests' verdict (it died of an X error, or ran no test: each
# "program: why" in PROGRAMS_FILE, by tests/wine-run-tests.sh) is named there too, counted already.
# run_summary PASSED FAILED SKIPPED NOTRUN FAILURES_FILE STATUS [PROGRAMS_FILE]
run_summary() {
  local passed=$1 failed=$2 skipped=$3 notrun=$4 failures=$5 status=$6 programs=${7:-} names="" line
  if [ -s "$failures" ]; then
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      failed=$((failed + 1))
      names+="${names:+; }${line%%:*} session (${line#*: })"
    done <"$failures"
  fi
  if [ -n "$programs" ] && [ -s "$programs" ]; then
    while IFS= read -r line; do
      [ -n "$line" ] && names+="${names:+; }${line%%: *} ${line#*: }"
    done <"$programs"
  fi
  # A failed run whose failure has no name of its own is still no "0 failed".
  if [ "$status" != 0 ] && [ "$failed" = 0 ]; then
    failed=1
    names="the run (status $status, no failure counted)"
  fi
  if [ "$notrun" -gt 0 ]; then
    echo "NOT RUN: $notrun 32-bit Windows test programs (this machine runs only 64-bit Windows programs)"
  fi
  [ -n "$names" ] && echo "FAILED: $names"
  if [ "$notrun" -gt 0 ]; then
    echo "$passed passed, $failed failed, $skipped skipped, $notrun programs not run"
  else
    echo "$passed passed, $failed failed, $skipped skipped"
  fi
}
