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
    """Fastest wall time and fastest CPU time (user + system) of the runs; on a
    busy machine the CPU time is the steadier figure."""
    walls, cpus = [], []
    for _ in range(runs):
        with open(path, "rb") as source, open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            # taskset: one core, as the figure is per core.
            child = subprocess.Popen(["taskset", "-c", "0", *command], stdin=source, stdout=sink)
            _, _, usage = os.wait4(child.pid, 0)
            walls.append(time.perf_counter() - start)
            cpus.append(usage.ru_utime + usage.ru_stime)
    return min(walls), min(cpus)

print(f"{lines} lines a file, best of {runs} runs, output to /dev/null")
print(f"{'command':34} {'wall s':>7} {'lines/s':>11} {'CPU s':>7} {'lines/s':>11} {'x cat':>6}")
for name in ("decode", "value"):
    path = os.path.join(work, name + ".txt")
    cat_wall, cat_cpu = best(["cat"], path)
    for fmt in ("text", "tsv", "json"):
        wall, cpu = best([ringcode, name, "--format", fmt, "-"], path)
        label = f"ringcode {name} --format {fmt}"
        print(f"{label:34} {wall:7.3f} {lines / wall:11,.0f} {cpu:7.3f} {lines / cpu:11,.0f} "
              f"{wall / cat_wall:6.1f}")
    print(f"{'cat':34} {cat_wall:7.3f} {lines / cat_wall:11,.0f} {cat_cpu:7.3f} "
          f"{lines / max(cat_cpu, 1e-9):11,.0f} {1:6.1f}")
PY
