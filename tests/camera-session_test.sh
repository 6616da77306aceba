#!/usr/bin/env bash
# The full test run must not pass with its camera tests unseen: a camera that cannot be attached
# fails tests/camera-session --expect-camera (after the command has run), while by hand, without
# the flag, a missing mount namespace leaves the command's own result; a camera that could not
# be mounted fails the session either way; and scripts/test expects the camera.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# The pictures are "made" by stand-ins, so the checks need neither the test files nor libjpeg.
for tool in pngtopnm cjpeg djpeg; do
  printf '#!/bin/sh\necho picture\n' >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
# No mount namespace at all, or one (the same namespace: the stand-in makes none) where the
# camera cannot be mounted.
mkdir "$stubs/nons" "$stubs/nomount"
printf '#!/bin/sh\nexit 1\n' >"$stubs/nons/unshare"
printf '#!/bin/sh\nwhile [ "$1" != private ]; do shift; done\nshift\nexec "$@"\n' >"$stubs/nomount/unshare"
printf '#!/bin/sh\nexit 32\n' >"$stubs/nomount/mount"
chmod +x "$stubs"/*/*
failed=0
check() {  # name, case, wanted status, arguments...
  local name=$1 case=$2 want=$3
  shift 3
  : >"$stubs/failures"
  env -u TAVIS_CAMERA PATH="$stubs/$case:$stubs:$PATH" TAVIS_SESSION_FAILURES="$stubs/failures" \
    "$root/tests/camera-session" "$@" >/dev/null 2>&1
  local got=$?
  [ "$got" = "$want" ] || { echo "FAILED: $name: status $got, wanted $want"; failed=1; }
  # The session that failed names itself for the run's summary.
  if [ "$want" = 1 ] && ! grep -q '^camera: ' "$stubs/failures"; then
    echo "FAILED: $name: the failure was not written for the run's summary"; failed=1
  fi
}
check "expected camera, no namespace" nons 1 --expect-camera true
check "by hand, no namespace" nons 0 true
check "by hand, no namespace, failing command" nons 3 sh -c 'exit 3'
check "expected camera, not mounted" nomount 1 --expect-camera true
check "by hand, not mounted" nomount 1 true
ran=$(env -u TAVIS_CAMERA PATH="$stubs/nons:$stubs:$PATH" "$root/tests/camera-session" \
  --expect-camera sh -c 'echo "ran${TAVIS_CAMERA:-}"' 2>/dev/null)
[ "$ran" = ran ] || { echo "FAILED: the command did not run without the camera"; failed=1; }
grep -q 'camera-session --expect-camera' "$root/scripts/test" \
  || { echo "FAILED: scripts/test does not expect the camera"; failed=1; }
[ $failed = 0 ] && echo "camera-session: all checks passed"
exit $failed
