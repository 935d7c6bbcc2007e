#!/bin/sh
# The photo reader measured on the development photos, on values it was not
# fitted on: builds the probe (release) and runs measure.py. Needs the photos:
# PHOTOS=DIR, by default shared/data/photos in the folder above the project,
# and python3-opencv, python3-sklearn and python3-torch for the fitting;
# says so when they are not there.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
photos=${PHOTOS:-$(dirname "$root")/shared/data/photos}
if [ ! -d "$photos" ]; then
    echo "The development photos are not there ($photos): nothing measured."
    exit 1
fi
build=${BUILD:-$root/build/photo-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELBRIN_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target photo_probe >/dev/null
exec /usr/bin/python3 "$here/measure.py" --photos "$photos" --probe "$build/probe/probe" "$@"
