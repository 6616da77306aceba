#!/usr/bin/env bash
# The loader tests/wine-exec and the benchmarks start a Windows program with, in each mode: a
# 64-bit program goes to wine64 itself (Debian's wine wrapper would start the 32-bit loader first,
# under qemu in mode 2), a 32-bit one to the mode's own command, anything else (a program Wine
# finds by name) too.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The start of a PE file: "MZ", the header's offset at 60, "PE\0\0" and the machine field there.
pe() {  # file, machine as two bytes in octal escapes
  { printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000'; printf 'PE\000\000'"$2"; } >"$1"
}
pe "$dir/a32.exe" '\114\001'
pe "$dir/a64.exe" '\144\206'
failed=0
for mode in 1 2 3; do
  got=$(TAVIS_WINE_MODE_USED=$mode TAVIS_WINE_MODE_WHY=test bash -c '
    . "$1/tests/wine-env.sh"
    wine_choose_mode >/dev/null 2>&1 || exit 1
    for f in "$2/a64.exe" "$2/a32.exe" reg; do printf "%s " "$(wine_loader_for "$f")"; done
    echo "$WINE"' check "$root" "$dir")
  if [ $mode = 3 ]; then want="/usr/lib/wine/wine64 /usr/lib/wine/wine64 /usr/lib/wine/wine64 /usr/lib/wine/wine64"
  else want="/usr/lib/wine/wine64 wine wine wine"; fi
  [ "$got" = "$want" ] || { echo "FAILED: mode $mode: loaders '$got', wanted '$want'"; failed=1; }
done
[ $failed = 0 ] && echo "a 64-bit program starts with wine64 itself in every mode"
exit $failed
