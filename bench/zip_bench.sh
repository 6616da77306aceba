#!/usr/bin/env bash
# Zip extraction, whole process: our tavis_unzip (release build) against Info-ZIP unzip and 7-Zip
# (`7z x`, when installed: apt-get install 7zip, for the benchmark only) on two deflated archives
# made by Info-ZIP zip -6 from files of mixed kinds (words, half-compressible and incompressible
# bytes): "big", about 1 GB packed in 1,400 entries, and "small", 20,000 files of 1 to 15 KB in
# 200 folders (about 160 MB). Checks that every tool extracts the same files first, then times
# each into a fresh folder in one hyperfine run per archive, and lists the peak memory; the
# listing of the small archive against unzip -Z1 comes last. The extracted files go to
# ZIP_BENCH_OUT (build/bench when not set); a tmpfs there (ZIP_BENCH_OUT=/dev/shm, with 5.5 GB
# free for the three tools' copies of the big archive's 1.8 GB) takes the disk's write-back out
# of the wall times. Each run starts after a sync, so that
# no run pays for writing back the files of the one before.
# Usage: [ZIP_BENCH_OUT=folder] bench/zip_bench.sh [runs]
set -euo pipefail
. "$(dirname "$0")/common.sh" tavis_unzip 3 "$@"
sevenzip=$(command -v 7zz || command -v 7z || true)

# make_archive NAME COUNT MIN_SIZE MAX_SIZE FOLDERS
make_archive() {
  local archive=$dir/zip-$1.zip src=$dir/zipsrc-$1
  [ -f "$archive" ] && return
  rm -rf "$src" && mkdir -p "$src"
  python3 - "$src" "$2" "$3" "$4" "$5" <<'PY'
import os, random, sys
root, count, low, high, folders = sys.argv[1], *map(int, sys.argv[2:])
random.seed(count)
words = [b"alpha", b"beta", b"gamma", b"delta", b"picture", b"viewer", b"archive", b"\n", b" "]
# Word text as a pool that files take slices of: each file compresses like text of its own.
pool = b"".join(random.choice(words) for _ in range(1 << 21))
nibbles = bytes(b & 0x0F for b in range(256))
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i % folders))
    os.makedirs(folder, exist_ok=True)
    size = random.randint(low, high)
    kind = i % 3
    if kind == 0:
        start = random.randrange(len(pool) - size) if size < len(pool) else 0
        data = (pool * (1 + size // len(pool)))[start:start + size]
    elif kind == 1:
        data = os.urandom(size).translate(nibbles)
    else:
        data = os.urandom(size)
    open(os.path.join(folder, "f%05d.dat" % i), "wb").write(data)
PY
  (cd "$src" && zip -q -r -6 "$archive.tmp" . && mv "$archive.tmp" "$archive")
  rm -rf "$src"
}
make_archive big 1400 400000 2200000 14
make_archive small 20000 1000 15000 200

for name in big small; do
  archive=$dir/zip-$name.zip
  out=${ZIP_BENCH_OUT:-$dir}/zipout
  echo "== $name: $(unzip -Z1 "$archive" | grep -vc '/$') files, $(stat -c %s "$archive") bytes"
  rm -rf "$out" && mkdir -p "$out"
  "$tool" -d "$out/ours" "$archive" >/dev/null
  unzip -qq -o "$archive" -d "$out/infozip"
  diff -r "$out/ours" "$out/infozip" >/dev/null || { echo "tavis_unzip and unzip differ"; exit 1; }
  commands=(-n tavis_unzip "$tool -d $out/ours $archive" -n unzip "unzip -qq -o $archive -d $out/infozip")
  if [ -n "$sevenzip" ]; then
    "$sevenzip" x -y -bd -o"$out/7z" "$archive" >/dev/null
    diff -r "$out/ours" "$out/7z" >/dev/null || { echo "tavis_unzip and 7z differ"; exit 1; }
    commands+=(-n 7z "$sevenzip x -y -bd -o$out/7z $archive")
  fi
  hyperfine -N --runs "$runs" --prepare "sh -c 'rm -rf $out/ours $out/infozip $out/7z && sync'" \
    --export-json "$dir/zip_$name.json" "${commands[@]}" >/dev/null 2>&1
  report "$dir/zip_$name.json" tavis_unzip cpu
  peak "$tool -d $out/ours $archive" "unzip -qq -o $archive -d $out/infozip" \
    ${sevenzip:+"$sevenzip x -y -bd -o$out/7z $archive"}
  rm -rf "$out"
done

echo "== list (small)"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$dir/zip_list.json" \
  -n tavis_unzip "$tool -l $dir/zip-small.zip" -n unzip "unzip -Z1 $dir/zip-small.zip" >/dev/null 2>&1
report "$dir/zip_list.json" tavis_unzip
