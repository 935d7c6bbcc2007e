#!/usr/bin/env bash
# Time and peak memory of ringcode combine and divide on one core, the whole
# process, release build: each figure is the best wall time of RUNS runs
# (default 5) and the largest peak resident set seen, against its target.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${velbrin_build_packages[@]}" libbenchmark-dev time
runs=${RUNS:-5}
# A run longer than this many seconds is stopped and reported as such.
limit=${LIMIT:-600}

# RINGCODE names another build to measure (an earlier commit's), as is.
if [ -n "${RINGCODE:-}" ]; then
    ringcode=$RINGCODE
else
    configure_preset release
    cmake --build --preset release -j "$(nproc)" --target ringcode >/dev/null
    ringcode=$root/build/release/cli/ringcode
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 1000 targets spread over the default range, 1 ohm to 10 Mohm.
python3 -c '
for i in range(1000):
    print("%.4f" % float("%.5g" % 10 ** (7 * i / 1000)))' >"$work/targets.txt"

# Stock lists that crowd their values together, where the networks near a
# target are densest: 2000 values in one ohm, and 1500 values as read off a
# meter from bags of E24 parts (each within 1 % of its marking).
python3 -c '
for i in range(2000):
    print("%.4f" % (1000 + i / 2000))' >"$work/crowded.txt"
python3 -c '
import random
random.seed(1)
e24 = [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91]
values = set()
while len(values) < 1500:
    marked = random.choice(e24) * 10 ** random.randint(1, 4)
    read = marked * (1 + random.uniform(-0.01, 0.01))
    values.add("%.10g" % float("%.4g" % read))  # four digits, no exponent
print("\n".join(sorted(values, key=float)))' >"$work/measured.txt"

# Floods of networks that hit the target exactly, all with as many parts:
# N values 1000 + i/2000 (the crowded list's first N), whose four-part sums
# hit four times their middle value in about N^3 / 100 ways; and the integers
# 1 to 2000.
for n in 250 500 1000 2000; do
    head -n "$n" "$work/crowded.txt" >"$work/flood$n.txt"
done
seq 1 2000 >"$work/integers.txt"
seq 1 1000 >"$work/integers1000.txt"
# 2000 values 0.5 mohm apart from 1000 and from 1 ohm; and values that doubles
# cannot tell apart, 1000 + i/1000 + d * 1e-13 with d from 1 to 9.
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%.4f\n", 1000 + i * 0.0005 }' >"$work/within1.txt"
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%.4f\n", 1 + i * 0.0005 }' >"$work/grid05m.txt"
python3 -c '
import random
random.seed(7)
for i in range(2000):
    print("%d.%03d000000000%d" % (1000 + i // 1000, i % 1000, random.randint(1, 9)))' >"$work/pert2000.txt"
# 1400 values in geometric steps from 1 ohm to 10 Mohm, and 2000 values
# 0.011 ohm apart from 1 kohm (not crowded: 1.1e-5 apart at most).
python3 -c '
from decimal import Decimal
for i in range(1400):
    print(format(Decimal("%.6g" % (10 ** (7 * i / 1399))).normalize(), "f"))' >"$work/geo1400.txt"
python3 -c '
for i in range(2000):
    print("%.3f" % (1000 + 0.011 * i))' >"$work/g011.txt"
seq 1 1400 >"$work/integers1400.txt"
# Values the doubles cannot tell apart, and values too small for doubles:
# both refused when read, at once.
python3 -c '
for i in range(200):
    print("1000.%013d" % (i + 1))' >"$work/finer.txt"
python3 -c '
for i in range(300):
    print("0." + "0" * 399 + str(1001 + i))' >"$work/tiny.txt"

# measure LABEL TARGET_MS TARGET_MIB ARGS...; REFUSED=STATUS expects that
# exit status (a refusal, measured as such) instead of success.
measure() {
    local label=$1 target_ms=$2 target_mib=$3 best="" peak=0 i wall kib failed="" status
    shift 3
    for ((i = 0; i < runs; i++)); do
        # A refusal answers at once: it must not pass for a fast search.
        status=0
        taskset -c "${CORE:-0}" timeout "$limit" /usr/bin/time -f '%e %M' -o "$work/time" "$ringcode" "$@" \
            <"$work/targets.txt" >/dev/null 2>&1 || status=$?
        if [ "$status" -eq 124 ]; then
            printf '%-46s %7s    (stopped after %s s)  target < %s ms  MISSED\n' "$label" ">$((limit * 1000))" \
                "$limit" "$target_ms"
            return
        fi
        [ "$status" -ne "${REFUSED:-0}" ] && failed=" (FAILED: exit status $status)"
        read -r wall kib < <(tail -n 1 "$work/time")
        if [ -z "$best" ] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    local ms=$(awk "BEGIN { printf \"%d\", $best * 1000 }") mib=$(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")
    local verdict=met${failed}
    [ "$ms" -ge "$target_ms" ] && verdict=MISSED${failed}
    [ -n "$target_mib" ] && awk "BEGIN { exit !($mib > $target_mib) }" && verdict=MISSED${failed}
    printf '%-46s %7s ms %8s MiB   target < %s ms%s  %s\n' "$label" "$ms" "$mib" "$target_ms" \
        "${target_mib:+, <= $target_mib MiB}" "$verdict"
}

echo "best of $runs runs, one core (taskset -c ${CORE:-0}); /usr/bin/time counts in 10 ms steps"
measure "combine --parts 3 --series E24 3141.59" 50 "" combine --parts 3 --series E24 3141.59
measure "combine --parts 3 --series E96 3141.59" 50 "" combine --parts 3 --series E96 3141.59
measure "combine --parts 3 --series E192 3141.59" 150 "" combine --parts 3 --series E192 3141.59
measure "combine --parts 4 --series E24 3141.59" 100 "" combine --parts 4 --series E24 3141.59
measure "combine --parts 4 --series E96 3141.59" 750 "" combine --parts 4 --series E96 3141.59
measure "combine --parts 4 --series E192 3141.59" 3000 128 combine --parts 4 --series E192 3141.59
measure "combine --parts 4 --series E192 --capacitor 7n5" 3000 128 combine --parts 4 --series E192 --capacitor 7n5
measure "divide --parts 3 --series E192 0.24" 150 "" divide --parts 3 --series E192 0.24
measure "divide --parts 3 --series E192 --vin 12 3V3" 150 "" divide --parts 3 --series E192 --vin 12 3V3
measure "divide --parts 4 --series E96 0.24" 1000 "" divide --parts 4 --series E96 0.24
measure "1000 targets: combine --parts 3 --series E24 -" 2000 "" combine --parts 3 --series E24 -
measure "combine --parts 4 --series E192 --top 100 10k (ties)" 2000 256 combine --parts 4 --series E192 --top 100 10k
measure "combine --parts 4 crowded 2000 1000.5" 2000 256 combine --parts 4 --stock "$work/crowded.txt" 1000.5
measure "combine --parts 4 crowded 2000 --top 100 1000.5" 2000 256 \
    combine --parts 4 --stock "$work/crowded.txt" --top 100 1000.5
measure "combine --parts 4 crowded 2000 --top 100 1333.6" 2000 256 \
    combine --parts 4 --stock "$work/crowded.txt" --top 100 1333.6
measure "combine --parts 4 measured 1500 4k7" 2000 256 combine --parts 4 --stock "$work/measured.txt" 4k7
measure "divide --parts 4 crowded 1000 --top 100 0.3333" 2000 256 \
    divide --parts 4 --stock "$work/flood1000.txt" --top 100 0.3333

for n in 250 500 1000 2000; do
    target=$(awk "BEGIN { printf \"%.3f\", 4000 + $n / 1000 }")  # four times the middle value
    measure "combine --parts 4 --top 3 flood $n $target" 2000 256 \
        combine --parts 4 --stock "$work/flood$n.txt" --top 3 "$target"
done
measure "combine --parts 4 --top 3 flood 2000 4001" 2000 256 combine --parts 4 --stock "$work/flood2000.txt" --top 3 4001
for n in 250 500 1000; do
    measure "divide --parts 4 --top 3 flood $n 0.25" 2000 256 divide --parts 4 --stock "$work/flood$n.txt" --top 3 0.25
done
# A target just off the grid: equal errors in millions, each as near as the
# last kept, judged by the later keys.
measure "combine --parts 4 --top 3 flood 2000 4001.0001" 2000 256 \
    combine --parts 4 --stock "$work/flood2000.txt" --top 3 4001.0001
measure "combine --parts 4 --top 1 integers 2000 7000" 2000 256 combine --parts 4 --stock "$work/integers.txt" --top 1 7000
measure "combine --parts 4 --top 100 integers 2000 7000.5" 2000 256 \
    combine --parts 4 --stock "$work/integers.txt" --top 100 7000.5
measure "combine --parts 4 --top 1 E192 10-100 166.75" 2000 256 \
    combine --parts 4 --series E192 --min 10 --max 100 --top 1 166.75
measure "combine --parts 4 --top 100 within1 4001.4995" 2000 256 \
    combine --parts 4 --stock "$work/within1.txt" --top 100 4001.4995
measure "combine --parts 4 --top 100 grid05m 6.0005" 2000 256 \
    combine --parts 4 --stock "$work/grid05m.txt" --top 100 6.0005
measure "combine --parts 4 --top 100 pert2000 4002.0000000000023" 2000 256 \
    combine --parts 4 --stock "$work/pert2000.txt" --top 100 4002.0000000000023
measure "divide --parts 4 --top 100 integers 1000 0.2345678 (load)" 2000 256 \
    divide --parts 4 --stock "$work/integers1000.txt" --top 100 --load 1k --total-min 1 --total-max 1M 0.2345678
measure "divide --parts 4 --top 100 integers 1000 0.2345678" 2000 256 \
    divide --parts 4 --stock "$work/integers1000.txt" --top 100 0.2345678
# 4-part dividers of the most values taken, with a load and a wide window,
# and 4-part networks whose bound closes slowly.
measure "divide --parts 4 --top 1 integers 1400 0.2345678 (load)" 2000 256 \
    divide --parts 4 --stock "$work/integers1400.txt" --top 1 --load 1k --total-min 1 --total-max 1M 0.2345678
measure "divide --parts 4 --top 5 E192 0.1234567 (load)" 2000 256 \
    divide --parts 4 --series E192 --top 5 --load 100k --total-min 1 --total-max 100M 0.1234567
measure "divide --parts 4 --top 5 geo1400 0.6180339 (load)" 2000 256 \
    divide --parts 4 --stock "$work/geo1400.txt" --top 5 --load 10k --total-min 1 --total-max 1G 0.6180339
measure "combine --parts 4 --top 100 integers 2000 696.490" 2000 256 \
    combine --parts 4 --stock "$work/integers.txt" --top 100 696.490
measure "combine --parts 4 --top 1 g011 4039.1063" 2000 256 combine --parts 4 --stock "$work/g011.txt" --top 1 4039.1063
# Crowded: no network within 0.001 % of the target, answered; a flood at a
# near hit, refused.
measure "combine --parts 4 --top 100 within1 774.5676" 2500 256 \
    combine --parts 4 --stock "$work/within1.txt" --top 100 774.5676
REFUSED=1 measure "combine --parts 4 --top 1 pert2000 4003.5 (refused)" 2000 256 \
    combine --parts 4 --stock "$work/pert2000.txt" --top 1 4003.5
REFUSED=2 measure "combine --parts 4 finer 200 (refused)" 2000 256 \
    combine --parts 4 --stock "$work/finer.txt" --top 3 1000.00000000001
REFUSED=2 measure "combine --parts 4 tiny 300 (refused)" 2000 256 \
    combine --parts 4 --stock "$work/tiny.txt" --top 3 "0.$(printf '0%.0s' {1..399})2002"
