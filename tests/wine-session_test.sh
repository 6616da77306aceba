#!/usr/bin/env bash
# A session with TAVIS_WINE_WAIT=1 lasts until the Windows programs that its command started and
# left running have ended (as the screen saver's /c hands over to the main program and ends);
# without it the session ends with its command and takes such programs with it.
# Wine's virtual desktop stays open for the whole session, also while no program runs (a program
# started as it closed would die of an X error), and what keeps it open is stopped at the end of
# every session, also one whose command failed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
win() { echo "Z:$1" | tr / '\\'; }
failed=0
keeper_stopped() {  # what the session named
  local pid
  pid=$(cat "$dir/keeper" 2>/dev/null)
  if [ -z "$pid" ] || [ "$pid" = 0 ]; then
    echo "FAILED: $1: the session had no desktop keeper"
    failed=1
  elif ps -o args= -p "$pid" | grep -q tavis_desktop_keeper; then
    echo "FAILED: $1: the desktop keeper (pid $pid) still runs after the session"
    failed=1
  fi
}
# A batch file that waits five seconds, then leaves a mark; cmd starts it apart and ends at once.
printf 'ping -n 6 127.0.0.1 >nul\r\necho done>%s\r\n' "$(win "$dir/mark")" >"$dir/later.bat"
for wait in 1 0; do
  rm -f "$dir/mark" "$dir/keeper"
  TAVIS_WINE_WAIT=$wait "$root/tests/wine-session" \
    bash -c 'echo "$TAVIS_DESKTOP_KEEPER_PID" >"$2"; "$WINE" cmd /c start "" cmd /c "$1"' \
    session "$(win "$dir/later.bat")" "$dir/keeper" >/dev/null 2>&1
  rc=$?
  [ $rc = 0 ] || { echo "FAILED: TAVIS_WINE_WAIT=$wait: the session ended with $rc"; failed=1; }
  if [ $wait = 1 ] && [ ! -f "$dir/mark" ]; then
    echo "FAILED: TAVIS_WINE_WAIT=1: the session ended before the program it left running"
    failed=1
  elif [ $wait = 0 ] && [ -f "$dir/mark" ]; then
    echo "FAILED: without TAVIS_WINE_WAIT the session waited for the program it left running"
    failed=1
  fi
  keeper_stopped "TAVIS_WINE_WAIT=$wait"
done

# The desktop a program ended on is still the session's desktop well after Wine would have closed
# it (about a second); the command then fails, and the session ends with its status.
cat >"$dir/desktop.sh" <<'SCRIPT'
desktops() {  # the virtual desktops of this session's prefix, by process
  local p
  for p in $(pgrep -f 'explorer.exe /desktop'); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && echo "$p"
  done
}
echo "$TAVIS_DESKTOP_KEEPER_PID" >"$1"
"$TAVIS_ROOT/tests/wine-exec" cmd /c exit
before=$(desktops)
sleep 4
after=$(desktops)
echo "desktop after a program ended: '$before'; 4 s later: '$after'" >"$2"
[ -n "$before" ] && [ "$before" = "$after" ] || exit 4
exit 3
SCRIPT
rm -f "$dir/keeper"
"$root/tests/wine-session" bash "$dir/desktop.sh" "$dir/keeper" "$dir/desktops" >/dev/null 2>&1
rc=$?
case $rc in
  3) ;;
  4) echo "FAILED: the desktop closed while the session went on ($(cat "$dir/desktops"))"; failed=1 ;;
  *) echo "FAILED: a session whose command failed with 3 ended with $rc"; failed=1 ;;
esac
keeper_stopped "a failed command"
[ $failed = 0 ] && echo "wine-session keeps its desktop open, stops its keeper, and waits for the programs left running only when asked"
exit $failed
