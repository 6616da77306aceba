#!/usr/bin/env bash
# The text window with a large text, under Wine, in both builds: peak memory of the whole
# process for a 100 MB and a 1 GB text file (lines of words, 80 characters on average), and
# whether the text was loaded or refused as too large for the memory left. Each file is made
# once into build/bench (1.1 GB of disk).
# Usage: bench/text_window_bench.sh [presets]   (by default mingw32 and mingw64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
presets=${*:-mingw32 mingw64}
dir=$root/build/bench
mkdir -p "$dir"
for mb in 100 1024; do
  f=$dir/text-$mb.txt
  [ -f "$f" ] && continue
  python3 - "$f" "$mb" <<'PY'
import random, sys
path, mb = sys.argv[1], int(sys.argv[2])
random.seed(mb)
words = "alpha beta gamma delta picture viewer archive window text file line".split()
# A block of lines written again and again: the file's size is reached quickly.
block = "".join(" ".join(random.choice(words) for _ in range(random.randint(8, 18))) + "\r\n"
                for _ in range(20000)).encode()
with open(path, "wb") as out:
    left = mb << 20
    while left > 0:
        out.write(block[:left])
        left -= len(block)
PY
done
export TAVIS_ROOT=$root
. tests/wine-env.sh
wine_choose_mode || exit 1
for preset in $presets; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target text_window_bench >/dev/null
done
tests/wine-session bash -c '
  dir=$1; shift
  for preset in "$@"; do
    for mb in 100 1024; do
      echo "== $preset $mb MB"
      tests/wine-exec "build/$preset/bench/text_window_bench.exe" "$(echo "Z:$dir/text-$mb.txt" | tr / \\\\)"
    done
  done' bench "$dir" $presets | tee "$dir/text_window.txt"
