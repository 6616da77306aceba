#!/usr/bin/env bash
# The picture window's road against the decoder alone: time from the start of a Windows program
# to the first full paint of a 24-megapixel JPEG in its picture window, under Wine, against the
# same file's decode by libjpeg-turbo's djpeg (native) and against a bare Windows program that
# decodes with the same libjpeg into a DIB section and paints it (the floor Wine sets), also
# furnished with the picture window's buttons, status bar and scrolling box, in one run; then the same for the 150x103 test photo, whose time is the fixed cost. The large picture
# is the test photo enlarged to 6000x4000 with a little noise, stored by cjpeg at quality 90.
# Usage: bench/picture_window_bench.sh [runs] [preset]   (by default the one this machine runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-5}
preset=${2:-}
im=$(command -v convert-im6.q16 || command -v convert)
testdata=${TAVIS_TESTDATA:-$root/../shared/testdata}
dir=$root/build/bench
mkdir -p "$dir"
photo=$dir/photo24.jpg
small=$testdata/jpeg/video-001.jpeg
if [ ! -f "$photo" ]; then
  "$im" "$small" -resize 6000x4000! -seed 1 -attenuate 0.3 +noise Gaussian -depth 8 \
    "ppm:$dir/photo24.ppm"
  cjpeg -quality 90 -outfile "$photo" "$dir/photo24.ppm"
  rm -f "$dir/photo24.ppm"
fi
export TAVIS_ROOT=$root
. tests/wine-env.sh
wine_choose_mode || exit 1
[ -n "$preset" ] || preset=$(wine_preset)
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target picture_window_bench picture_floor_bench >/dev/null
ours=build/$preset/bench/picture_window_bench.exe
floor=build/$preset/bench/picture_floor_bench.exe
# Each program alternately, a fresh process each run, so that both meet the same load.
tests/wine-session bash -c '
  for f in "$1" "$2"; do
    win=$(echo "Z:$f" | tr / \\\\)
    for i in $(seq "$3"); do
      echo "== ours $f"; tests/wine-exec "$4" "$win"
      echo "== floor $f"; tests/wine-exec "$5" "$win"
      echo "== furnished $f"; tests/wine-exec "$5" "$win" --furnished
    done
    # Where the time went, from one more run with the hooks that watch the steps (they cost time).
    echo "== steps $f"; tests/wine-exec "$4" "$win" --steps
  done' bench "$photo" "$small" "$runs" "$ours" "$floor" | tee "$dir/picture_window.txt"
# best: field (ms or MB) of one program's runs on one file, the least of them.
best() {
  awk -v who="$1" -v file="$2" -v what="$3" '
    /^== / { on = ($2 == who && $3 == file); next }
    on && what == "ms" && /^first full paint:/ { v = $4 }
    on && what == "cpu" && /^first full paint:/ { v = $(NF-1) }
    on && what == "mb" && /^peak memory:/ { v = $3; sub(",", "", v) }
    on && v != "" { if (min == "" || v + 0 < min + 0) min = v; v = "" }
    END { print min }' "$dir/picture_window.txt"
}
djpeg_ms() {
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$dir/djpeg.json" \
    "djpeg -bmp -outfile /dev/null $1" >/dev/null 2>&1
  python3 -c "import json; r=json.load(open('$dir/djpeg.json'))['results'][0]; print(round(min(r['times'])*1000), round((r['user']+r['system'])*1000))"
}
picture_mb=$(sed -n "s/^peak memory: .*picture \([0-9.]*\) MB/\1/p" "$dir/picture_window.txt" | head -n1)
for f in "$photo" "$small"; do
  read -r theirs theircpu < <(djpeg_ms "$f")
  o=$(best ours "$f" ms) fl=$(best floor "$f" ms) fu=$(best furnished "$f" ms)
  ratio() { python3 -c "print(round($1/$2, 2))"; }
  echo "== $(basename "$f"): start to first full paint (best of $runs) ours ${o} ms, bare program" \
    "${fl} ms, furnished ${fu} ms, djpeg -bmp ${theirs} ms; ratio to djpeg $(ratio "$o" "$theirs")" \
    "(bare program $(ratio "$fl" "$theirs"), furnished $(ratio "$fu" "$theirs"))"
  echo "   processor time: ours $(best ours "$f" cpu) ms, bare program $(best floor "$f" cpu) ms," \
    "furnished $(best furnished "$f" cpu) ms, djpeg ${theircpu} ms (mean)"
  echo "   peak memory: ours $(best ours "$f" mb) MB, bare program $(best floor "$f" mb) MB," \
    "furnished $(best furnished "$f" mb) MB"
done
echo "   (the large picture holds ${picture_mb} MB)"
