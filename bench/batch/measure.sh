#!/usr/bin/env bash
# Batch throughput of ringcode decode and value on one core: the release
# build reads a file of LINES lines (default 2 million) and writes to
# /dev/null, best of RUNS runs (default 5), against cat of the same file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${velbrin_build_packages[@]}" libbenchmark-dev python3
lines=${LINES:-2000000}
runs=${RUNS:-5}

configure_preset release
cmake --build --preset release -j "$(nproc)" --target ringcode >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/batch/inputs.py "$lines" "$work"

python3 - "$runs" "$lines" build/release/cli/ringcode "$work" <<'PY'
import os, subprocess, sys, time

runs, lines, ringcode, work = int(sys.argv[1]), int(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]

def best(command, path):
    times = []
    for _ in range(runs):
        with open(path, "rb") as source, open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            # taskset: one core, as the figure is per core.
            subprocess.run(["taskset", "-c", "0", *command], stdin=source, stdout=sink, check=False)
            times.append(time.perf_counter() - start)
    return min(times)

print(f"{lines} lines a file, best of {runs} runs, output to /dev/null")
print(f"{'command':34} {'seconds':>8} {'lines/s':>12} {'x cat':>6}")
for name, command in [("decode", ["decode", "-"]), ("value", ["value", "-"])]:
    path = os.path.join(work, name + ".txt")
    cat = best(["cat"], path)
    for fmt in ("text", "tsv", "json"):
        t = best([ringcode, command[0], "--format", fmt, "-"], path)
        label = f"ringcode {command[0]} --format {fmt}"
        print(f"{label:34} {t:8.3f} {lines / t:12,.0f} {t / cat:6.1f}")
    print(f"{'cat':34} {cat:8.3f} {lines / cat:12,.0f} {1:6.1f}")
PY
