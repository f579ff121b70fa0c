#!/usr/bin/env bash
# The camera view's decoder (native, and the Windows build under Wine) side by side with djpeg,
# tjbench and ffmpeg's MJPEG decoder on the same pictures, in one run: milliseconds per picture
# and the ratios to djpeg and tjbench. Needs the Wine test environment (scripts/test-rig.sh) and
# the reference decoders (scripts/setup.sh bench); `make bench` provides both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
dir=$build/bench/decode
mkdir -p "$dir"

for tool in djpeg tjbench ffmpeg; do
  command -v $tool >/dev/null || { echo "decode_bench: $tool is missing: scripts/setup.sh bench" >&2; exit 1; }
done

# libjpeg's default warning output, once per crafted frame, says nothing here.
quiet() { "$@" 2> >(grep -v '^Inconsistent progression sequence' >&2); }

"$build/native/bench/decode_bench" --make-pictures "$dir" >"$dir/pictures.txt"
quiet "$build/native/bench/decode_bench" "$dir" >"$dir/native.txt"
quiet "$root/scripts/wine-run.sh" "$build/win64/bench/decode_bench.exe" "$dir" | tr -d '\r' >"$dir/wine.txt"

now() { date +%s%N; }

# min A B: the smaller of two nanosecond counts, A empty for none yet.
min() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

# djpeg decodes one file per process: the time of runs on the picture less that of runs on an
# 8 x 8 picture leaves the decoding. Each leg is the best of three, taken apart, so that a pause
# in one leg cannot shrink the difference.
djpeg_ms() {
  local file=$1 runs=150 picture="" tiny="" rep t0 t1 t2 i
  for rep in 1 2 3; do
    t0=$(now)
    for ((i = 0; i < runs; i++)); do djpeg -outfile /dev/null "$file"; done
    t1=$(now)
    for ((i = 0; i < runs; i++)); do djpeg -outfile /dev/null "$dir/tiny.jpg"; done
    t2=$(now)
    picture=$(min "$picture" $((t1 - t0)))
    tiny=$(min "$tiny" $((t2 - t1)))
  done
  awk -v a="$picture" -v b="$tiny" -v n=$runs 'BEGIN { printf "%.3f", (a - b) / n / 1e6 }'
}

# ffmpeg reads the picture as an MJPEG stream of many copies, on one thread: the difference
# between a long and a short stream leaves the decoding of the extra pictures. Each leg is the
# best of three. Extra arguments go to the output (e.g. -pix_fmt bgr0, the 32-bit layout that
# ours delivers).
ffmpeg_ms() {
  local file=$1 short=50 long=300 shortest="" longest="" rep t0 t1 t2
  shift
  for n in $short $long; do
    [ -f "$file.$n.mjpeg" ] || for ((i = 0; i < n; i++)); do cat "$file"; done >"$file.$n.mjpeg"
  done
  for rep in 1 2 3; do
    t0=$(now)
    ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -f mjpeg -i "$file.$short.mjpeg" \
      -filter_threads 1 "$@" -f null -
    t1=$(now)
    ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -f mjpeg -i "$file.$long.mjpeg" \
      -filter_threads 1 "$@" -f null -
    t2=$(now)
    shortest=$(min "$shortest" $((t1 - t0)))
    longest=$(min "$longest" $((t2 - t1)))
  done
  awk -v a="$shortest" -v b="$longest" -v n=$((long - short)) \
    'BEGIN { printf "%.3f", (b - a) / n / 1e6 }'
}

# tjbench decodes in a loop in one process (warm caches, as ours), through the TurboJPEG API:
# -rgb as plain libjpeg output; -bgrx -bottomup straight into our bitmap's layout, as ours does.
tjbench_ms() {
  local file=$1
  shift
  tjbench "$file" "$@" -benchtime 1 -warmup 0.3 -nowrite |
    awk '/Decompress.*Frame rate:/ { printf "%.3f", 1000 / $(NF - 1) }'
}

declare -A djpeg_of tjrgb_of
figure() { awk -v kind="$1" -v name="$2" '$1 == kind && $2 == name { print $4 }' "$3"; }

echo "Decoding 640 x 480 camsim pictures, ms per picture (best of several batches). djpeg: one"
echo "process per picture, start-up subtracted; tj: tjbench in one process; ff: ffmpeg, one thread,"
echo "to planar YUV or (ff-bgr0) to our 32-bit layout"
printf '%-17s %6s %3s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n' picture bytes q ours \
  wine djpeg tj-rgb tj-bgrx ffmpeg ff-bgr0 ours/dj wine/dj ours/tj
while read -r _ name _ quality _ bytes; do
  ours=$(figure decode "$name" "$dir/native.txt")
  wine=$(figure decode "$name" "$dir/wine.txt")
  djpeg=$(djpeg_ms "$dir/$name")
  tjrgb=$(tjbench_ms "$dir/$name" -rgb)
  tjbgrx=$(tjbench_ms "$dir/$name" -bgrx -bottomup)
  ffmpeg=$(ffmpeg_ms "$dir/$name")
  bgr0=$(ffmpeg_ms "$dir/$name" -pix_fmt bgr0)
  djpeg_of[$name]=$djpeg
  tjrgb_of[$name]=$tjrgb
  awk -v n="$name" -v b="$bytes" -v q="$quality" -v o="$ours" -v w="$wine" -v d="$djpeg" \
    -v t="$tjrgb" -v x="$tjbgrx" -v f="$ffmpeg" -v g="$bgr0" \
    'BEGIN { printf "%-17s %6d %3d %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.2f %7.2f %7.2f\n",
             n, b, q, o, w, d, t, x, f, g, o / d, w / d, o / t }'
done <"$dir/pictures.txt"

echo
echo "Shown at 320 x 240: ours decodes at half the size (libjpeg's DCT scaling); tj-half: tjbench"
echo "with -scale 1/2 to the same layout; the ratios also against the full-size references above"
printf '%-17s %7s %7s %7s %8s %8s %8s\n' picture ours wine tj-half ours/tjh ours/dj ours/tj
while read -r _ name _ quality _ bytes; do
  ours=$(figure half "$name" "$dir/native.txt")
  wine=$(figure half "$name" "$dir/wine.txt")
  half=$(tjbench_ms "$dir/$name" -bgrx -bottomup -scale 1/2)
  awk -v n="$name" -v o="$ours" -v w="$wine" -v h="$half" -v d="${djpeg_of[$name]}" \
    -v t="${tjrgb_of[$name]}" \
    'BEGIN { printf "%-17s %7.3f %7.3f %7.3f %8.2f %8.2f %8.2f\n", n, o, w, h, o / h, o / d, o / t }'
done <"$dir/pictures.txt"

echo
echo "Dropping crafted frames (ms per frame)"
for name in huge_header.jpg scans_5000.jpg; do
  printf '%-17s %7d bytes   native %9.3f   wine %9.3f\n' "$name" "$(stat -c %s "$dir/$name")" \
    "$(figure drop $name "$dir/native.txt")" "$(figure drop $name "$dir/wine.txt")"
done
printf '%-17s %7s         without the scan limit (libjpeg alone): native %.1f, wine %.1f\n' \
  scans_5000.jpg "" "$(figure unlimited scans_5000.jpg "$dir/native.txt")" \
  "$(figure unlimited scans_5000.jpg "$dir/wine.txt")"

echo
echo "C library allocations in one decoded frame (native): $(awk '$1 == "allocations" { printf "%s%s %s", sep, $2, $3; sep = ", " }' "$dir/native.txt")"
