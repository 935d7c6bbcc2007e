#!/bin/sh
# The costliest files ringcode photo takes, within its limits: each made by
# the tests' photo_drawing --worst, then read alone (as its own process) and
# with --annotate, reporting the peak resident memory and the CPU time
# (user + system) that /usr/bin/time -v gives. The goal is at most 256 MiB
# and 2 s of CPU on one core for every file; then a 12-megapixel photo,
# its time per photo within one call.
# The files of many parts are made of crops of valued/'s photos in
# ../shared/data/photos (or PHOTOS=DIR), or of drawn parts without them.
#     bench/photo/worst.sh            (builds the release preset's targets)
#     BUILD=DIR bench/photo/worst.sh  (an existing build folder)
#     FILES="a.jpg b.png" bench/photo/worst.sh  (only these of the files)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build/release}
if [ -z "$BUILD" ]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j2 --target ringcode ringcode-photo photo_drawing >/dev/null)
fi
ringcode=$build/cli/ringcode
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photos=${PHOTOS:-$root/../shared/data/photos/valued}
if [ ! -d "$photos" ]; then
    echo "no photos in $photos: the files of many parts are made of drawn parts"
    photos=
fi
"$build/tests/photo/photo_drawing" --worst "$work" $photos
mkdir "$work/pictures"

# On one core, as the limits are stated, where taskset is at hand.
pin=
if command -v taskset >/dev/null; then pin="taskset -c 1"; fi

measure() {  # label, then the command's arguments
    label=$1
    shift
    $pin /usr/bin/time -v -o "$work/time" "$ringcode" photo "$@" >"$work/out" 2>/dev/null || true
    records=$(wc -l <"$work/out")
    readings=$(grep -vc ': cannot tell: ' "$work/out" || true)
    awk -v label="$label" -v answer="$records records, $readings read: $(head -c 90 "$work/out" | sed 's/.*: //' | tr '\n' ' ')" '
        /Maximum resident set size/ { rss = $NF }
        /User time/ { user = $NF }
        /System time/ { sys = $NF }
        END { printf "%-34s %7.1f MiB %6.2f s  %s\n", label, rss / 1024, user + sys, answer }' "$work/time"
}

echo "file                               peak memory   CPU  answer"
all="baseline.jpg progressive.jpg cmyk.jpg rotated.jpg png8.png png16.png interlaced.png bomb.png scans.jpg trailing.jpg
     app1.jpg arithmetic.jpg arithmetic-large.jpg arithmetic-progressive.jpg parts16.png parts-cmyk.jpg
     parts-cmyk-light.jpg parts-cmyk-square.jpg
     grid40-4618.jpg grid40-4620.jpg grid50-4618.jpg grid50-4620.jpg"
for file in ${FILES:-$all}; do
    size=$(stat -c %s "$work/$file")
    measure "$file ($((size / 1048576)) MiB)" "$work/$file"
    measure "  --annotate" --annotate "$work/pictures" "$work/$file"
done

# A 12-megapixel photo (the drawn one, 4000x3000) read 20 times in one call:
# the time per photo, start-up shared. Scaling it needs python3-opencv.
if ! /usr/bin/python3 -c "import cv2" 2>/dev/null; then
    echo "12 MP photo: not measured (python3-opencv is not installed)"
    exit 0
fi
/usr/bin/python3 - "$work" <<'PY'
import cv2, sys
img = cv2.imread(sys.argv[1] + "/photo.jpg")
cv2.imwrite(sys.argv[1] + "/12mp.jpg", cv2.resize(img, (4000, 3000)), [cv2.IMWRITE_JPEG_QUALITY, 92])
PY
one=$( { /usr/bin/time -f "%e %U %S" "$ringcode" photo "$work/12mp.jpg" >/dev/null; } 2>&1 | tail -n 1)
set -- "$work/12mp.jpg"
for i in $(seq 19); do set -- "$@" "$work/12mp.jpg"; done
twenty=$( { /usr/bin/time -f "%e %U %S" "$ringcode" photo "$@" >/dev/null; } 2>&1 | tail -n 1)
echo "12 MP photo, one process: $one (wall, user, system s); twenty in one call: $twenty"
echo "$one $twenty" | awk '{ printf "12 MP photo: %.0f ms per photo within a call, %.0f ms as a whole process\n", ($5 + $6 - $2 - $3) / 19 * 1000, ($2 + $3) * 1000 }'
