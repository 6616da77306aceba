#!/usr/bin/env bash
# The picture window's road against the decoder alone: time from the start of a Windows program
# to the first full paint of a 24-megapixel JPEG in its picture window, under Wine, against the
# same file's decode by libjpeg-turbo's djpeg (native) and against a bare Windows program that
# decodes with the same libjpeg into a DIB section and paints it (the floor Wine sets), also
# furnished with the picture window's buttons, status bar and scrolling box; then the same for
# the 150x103 test photo, whose time is the fixed cost. The large picture
# is the test photo enlarged to 6000x4000 with a little noise, stored by cjpeg at quality 90.
# Every program is a whole process timed from outside, in turn with the others; medians are
# given beside the best.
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
# The loader tests/wine-exec would use (wine64 itself for the 64-bit build), called directly so
# that no script's start counts.
loader=$(wine_loader_for "$ours")
# Every run in turn (ours, the bare program, the furnished one, djpeg), a fresh process each, so
# that all meet the same load. Each is timed from outside, on one clock: from just before the
# process is started to the moment the program reports its first full paint (the wall clock it
# prints), or to djpeg's end; Wine's own start before it records the process's creation counts.
tests/wine-session bash -c '
  micro() { echo "${1/./}"; }  # EPOCHREALTIME, or ms with three decimals, in microseconds
  for f in "$1" "$2"; do
    win=$(echo "Z:$f" | tr / \\\\)
    for i in $(seq "$3"); do
      for who in ours floor furnished djpeg; do
        echo "== $who $f"
        t0=$(micro "$EPOCHREALTIME")
        case $who in
          ours) out=$("$6" "$4" "$win" | tr -d "\r") ;;
          floor) out=$("$6" "$5" "$win" | tr -d "\r") ;;
          furnished) out=$("$6" "$5" "$win" --furnished | tr -d "\r") ;;
          djpeg) djpeg -bmp -outfile /dev/null "$f"; out= ;;
        esac
        t1=$(micro "$EPOCHREALTIME")
        echo "$out"
        at=$(echo "$out" | sed -n "s/^painted at: \([0-9]*\.[0-9][0-9][0-9]\) ms since 1970/\1/p")
        [ -n "$at" ] && t1=$(micro "$at")
        [ $who = djpeg ] || [ -n "$at" ] || { echo "no paint reported"; continue; }
        echo "whole process: $(( (t1 - t0 + 500) / 1000 )) ms"
      done
    done
    # Where the time went, from one more run with the hooks that watch the steps (they cost time).
    echo "== steps $f"; "$6" "$4" "$win" --steps
  done' bench "$photo" "$small" "$runs" "$ours" "$floor" "$loader" | tee "$dir/picture_window.txt"
# figure: the best ("min") or the median ("median") of one field (ms or MB) of one program's runs
# on one file.
figure() {
  awk -v who="$1" -v file="$2" -v what="$3" -v how="$4" '
    /^== / { on = ($2 == who && $3 == file); next }
    on && what == "whole" && /^whole process:/ { v[n++] = $3 }
    on && what == "created" && /^first full paint:/ { v[n++] = $4 }
    on && what == "cpu" && /^first full paint:/ { v[n++] = $(NF-1) }
    on && what == "mb" && /^peak memory:/ { x = $3; sub(",", "", x); v[n++] = x }
    END {
      if (n == 0) { print "-"; exit }
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
      if (how == "min") print v[0]
      else if (n % 2) print v[(n - 1) / 2]
      else printf "%.0f\n", (v[n / 2 - 1] + v[n / 2]) / 2
    }' "$dir/picture_window.txt"
}
ratio() { python3 -c "print(round($1/$2, 2))"; }
picture_mb=$(sed -n "s/^peak memory: .*picture \([0-9.]*\) MB/\1/p" "$dir/picture_window.txt" | head -n1)
for f in "$photo" "$small"; do
  echo "== $(basename "$f"), $runs runs each in turn: start to first full paint, timed from outside," \
    "median (best)"
  line="  " mline="  ratio to djpeg, median (best against best):"
  dm=$(figure djpeg "$f" whole median) db=$(figure djpeg "$f" whole min)
  for who in ours floor furnished djpeg; do
    label=$who
    [ $who = floor ] && label="bare program"
    m=$(figure $who "$f" whole median) b=$(figure $who "$f" whole min)
    line+=" $label $m ($b) ms;"
    [ $who = djpeg ] || mline+=" $label $(ratio "$m" "$dm") ($(ratio "$b" "$db"));"
  done
  echo "$line"
  echo "$mline"
  echo "  from the creation time Wine records, median (best): ours $(figure ours "$f" created median)" \
    "($(figure ours "$f" created min)) ms, bare program $(figure floor "$f" created median)" \
    "($(figure floor "$f" created min)) ms, furnished $(figure furnished "$f" created median)" \
    "($(figure furnished "$f" created min)) ms"
  echo "  processor time, median: ours $(figure ours "$f" cpu median) ms, bare program" \
    "$(figure floor "$f" cpu median) ms, furnished $(figure furnished "$f" cpu median) ms"
  echo "  peak memory, median: ours $(figure ours "$f" mb median) MB, bare program" \
    "$(figure floor "$f" mb median) MB, furnished $(figure furnished "$f" mb median) MB"
done
echo "  (the large picture holds ${picture_mb} MB; the Windows programs started by $loader," \
  "$(wine_mode_text))"
