#!/usr/bin/env bash
# The full test run must not pass with its printing tests unseen: without cupsd or cups-pdf, or
# with a printer that no job reached (Wine did not see it), tests/cups-session --expect-printer
# fails (after the command has run) and names itself in the run's failures file, while by hand,
# without the flag, the command's own result stands; inside an expecting session the programs
# are told that a printing test must not skip; and scripts/test expects the printer.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# A server that starts and takes its printer, and keeps the jobs listed in $stubs/jobs; the
# PATH without /usr/sbin has no cupsd at all.
mkdir "$stubs/server"
printf '#!/bin/sh\nexec sleep 600\n' >"$stubs/server/cupsd"
printf '#!/bin/sh\nexit 0\n' >"$stubs/server/lpadmin"
printf '#!/bin/sh\ncase "$*" in *-W*) cat "%s/jobs" 2>/dev/null ;; esac\nexit 0\n' "$stubs" \
  >"$stubs/server/lpstat"
chmod +x "$stubs"/server/*
failed=0
check() {  # name, PATH, wanted status, wanted failures file, arguments...
  local name=$1 path=$2 want=$3 wantfile=$4
  shift 4
  : >"$stubs/failures"
  env -u TAVIS_PRINT_EXPECTED PATH="$path" TAVIS_SESSION_FAILURES="$stubs/failures" \
    "$root/tests/cups-session" "$@" >/dev/null 2>&1
  local got=$?
  [ "$got" = "$want" ] || { echo "FAILED: $name: status $got, wanted $want"; failed=1; }
  case $wantfile in
    "") [ -s "$stubs/failures" ] && { echo "FAILED: $name: a failure was written"; failed=1; } ;;
    *) grep -q "^printer: .*$wantfile" "$stubs/failures" \
         || { echo "FAILED: $name: no \"printer: ...$wantfile\" in the failures file"; failed=1; } ;;
  esac
}
bare=/usr/bin:/bin
served=$stubs/server:$PATH
check "expected printer, no cupsd" "$bare" 1 "no cupsd" --expect-printer true
check "by hand, no cupsd" "$bare" 0 "" true
check "by hand, no cupsd, failing command" "$bare" 3 "" sh -c 'exit 3'
if [ -x /usr/lib/cups/backend/cups-pdf ]; then
  rm -f "$stubs/jobs"
  check "expected printer, no job reached it" "$served" 1 "no print job" --expect-printer true
  check "by hand, no job reached it" "$served" 0 "" true
  echo "TavisPDF-1 root 1024 Sat Dec 12 10:00:00 2026" >"$stubs/jobs"
  check "expected printer, a job reached it" "$served" 0 "" --expect-printer true
  check "expected printer, failing command" "$served" 3 "" --expect-printer sh -c 'exit 3'
  told=$(PATH=$served "$root/tests/cups-session" --expect-printer sh -c 'echo "${TAVIS_PRINT_EXPECTED:-}"' 2>/dev/null)
  [ "$told" = 1 ] || { echo "FAILED: the command was not told that the printer is expected"; failed=1; }
  told=$(PATH=$served "$root/tests/cups-session" sh -c 'echo "${TAVIS_PRINT_EXPECTED:-no}"' 2>/dev/null)
  [ "$told" = no ] || { echo "FAILED: by hand, the command was told that the printer is expected"; failed=1; }
fi
ran=$(PATH=$bare "$root/tests/cups-session" --expect-printer echo ran 2>/dev/null)
[ "$ran" = ran ] || { echo "FAILED: the command did not run without the printer"; failed=1; }
grep -q 'cups-session --expect-printer' "$root/scripts/test" \
  || { echo "FAILED: scripts/test does not expect the printer"; failed=1; }
grep -q 'TAVIS_PRINT_EXPECTED' "$root/tests/wine-run-tests.sh" \
  || { echo "FAILED: tests/wine-run-tests.sh does not count a skip for want of a printer"; failed=1; }
[ $failed = 0 ] && echo "cups-session: all checks passed"
exit $failed
