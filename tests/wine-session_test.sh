#!/usr/bin/env bash
# A session with TAVIS_WINE_WAIT=1 lasts until the Windows programs that its command started and
# left running have ended (as the screen saver's /c hands over to the main program and ends);
# without it the session ends with its command and takes such programs with it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
win() { echo "Z:$1" | tr / '\\'; }
# A batch file that waits five seconds, then leaves a mark; cmd starts it apart and ends at once.
printf 'ping -n 6 127.0.0.1 >nul\r\necho done>%s\r\n' "$(win "$dir/mark")" >"$dir/later.bat"
failed=0
for wait in 1 0; do
  rm -f "$dir/mark"
  TAVIS_WINE_WAIT=$wait "$root/tests/wine-session" \
    bash -c '"$WINE" cmd /c start "" cmd /c "$1"' session "$(win "$dir/later.bat")" >/dev/null 2>&1
  rc=$?
  [ $rc = 0 ] || { echo "FAILED: TAVIS_WINE_WAIT=$wait: the session ended with $rc"; failed=1; }
  if [ $wait = 1 ] && [ ! -f "$dir/mark" ]; then
    echo "FAILED: TAVIS_WINE_WAIT=1: the session ended before the program it left running"
    failed=1
  elif [ $wait = 0 ] && [ -f "$dir/mark" ]; then
    echo "FAILED: without TAVIS_WINE_WAIT the session waited for the program it left running"
    failed=1
  fi
done
[ $failed = 0 ] && echo "wine-session waits for the programs left running only when asked"
exit $failed
