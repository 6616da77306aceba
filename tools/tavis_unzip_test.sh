#!/usr/bin/env bash
# End-to-end check of the unzip tool's exit code: 0 when every entry is extracted (the files as
# Info-ZIP unzip extracts them), 1 with the entry named on standard error when an entry fails
# its CRC, is refused for its name or is encrypted, though the run itself returns a count.
# Usage: tavis_unzip_test.sh TOOL
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
py=/usr/bin/python3

mkdir -p "$work/src/sub"
seq 1 5000 >"$work/src/numbers.txt"
head -c 20000 /dev/urandom >"$work/src/sub/random.bin"
(cd "$work/src" && zip -q -r "$work/good.zip" .)
"$tool" -d "$work/ours" "$work/good.zip" >/dev/null || fail "good archive exit code $?"
unzip -qq "$work/good.zip" -d "$work/theirs"
diff -r "$work/ours" "$work/theirs" || fail "extracted files differ from unzip's"

# Each archive: a good entry, then the bad one.
"$py" - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
def make(name, entries):
    with zipfile.ZipFile(f"{work}/{name}.zip", "w") as z:
        for entry, data in entries:
            z.writestr(entry, data)
make("crc", [("a.txt", "fine"), ("b.txt", "hello hello")])
raw = open(f"{work}/crc.zip", "rb").read().replace(b"hello hello", b"jello hello")
open(f"{work}/crc.zip", "wb").write(raw)
make("device", [("a.txt", "fine"), ("aux.txt", "device")])
make("escape", [("a.txt", "fine"), ("../evil.txt", "outside")])
PY
(cd "$work/src" && zip -q "$work/secret.zip" numbers.txt && zip -q -P pw "$work/secret.zip" sub/random.bin)
for bad in crc device escape secret; do
  rc=0
  "$tool" -d "$work/out-$bad" "$work/$bad.zip" >"$work/out.txt" 2>"$work/err.txt" || rc=$?
  [ "$rc" = 1 ] || fail "$bad: exit code $rc"
  grep -q '^1 extracted$' "$work/out.txt" || fail "$bad: $(cat "$work/out.txt")"
  grep -q '^tavis_unzip: .*(-[0-9]*)$' "$work/err.txt" || fail "$bad: no message"
done
grep -q 'CRC error' <("$tool" -d "$work/out-crc2" "$work/crc.zip" 2>&1) || fail "CRC message"
[ ! -e "$work/evil.txt" ] || fail "an entry left the folder"
echo "tavis_unzip: all checks passed"
