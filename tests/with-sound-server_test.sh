#!/usr/bin/env bash
# The full test run must not pass with its sound tests unseen: a sound server that does not
# start fails tests/with-sound-server.sh --expect-sound (after the command has run), while by
# hand, without the flag, the command's own result stands; and scripts/test asks for sound.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for tool in pulseaudio parec pactl; do
  printf '#!/bin/sh\nexit 1\n' >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
failed=0
check() {  # name, wanted status, arguments...
  local name=$1 want=$2
  shift 2
  : >"$stubs/failures"
  PATH=$stubs:$PATH TAVIS_SESSION_FAILURES=$stubs/failures "$root/tests/with-sound-server.sh" "$@" \
    >/dev/null 2>&1
  local got=$?
  [ "$got" = "$want" ] || { echo "FAILED: $name: status $got, wanted $want"; failed=1; }
  # The session that failed names itself for the run's summary.
  if [ "$want" = 1 ] && ! grep -q '^sound: ' "$stubs/failures"; then
    echo "FAILED: $name: the failure was not written for the run's summary"; failed=1
  fi
}
check "expected sound, no server" 1 --expect-sound true
check "by hand, no server" 0 true
check "by hand, failing command" 3 sh -c 'exit 3'
ran=$(PATH=$stubs:$PATH "$root/tests/with-sound-server.sh" --expect-sound echo ran 2>/dev/null)
[ "$ran" = ran ] || { echo "FAILED: the command did not run without the server"; failed=1; }
grep -q 'with-sound-server.sh --expect-sound' "$root/scripts/test" \
  || { echo "FAILED: scripts/test does not expect sound"; failed=1; }
[ $failed = 0 ] && echo "with-sound-server: all checks passed"
exit $failed
