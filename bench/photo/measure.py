#!/usr/bin/python3
"""The photo reader measured on photos of values it was not fitted on.

    bench/photo/measure.py [--photos DIR] [--probe PROBE] [--folds 5]

For rig/ and closeup/: the values are dealt into folds; for each fold the
colour table and the ring segmenter are fitted again without that fold's
values (in any set) and the fold's photos are read with them. Prints right / confidently wrong / cannot
tell per kind, the confusion between ring colours, the calibration at
confidence >= 0.9, the median time per photo (one call, one core) and the
peak memory for a 12-megapixel photo.
"""
import argparse
import importlib.util
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from collections import Counter, defaultdict
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))


def load_fit():
    # The fitting script's name is no module name: run it as one.
    import types
    path = os.path.join(ROOT, "scripts", "fit-photo.py")
    mod = types.ModuleType("fit_photo")
    mod.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), mod.__dict__)
    return mod


def read_labels(path):
    with open(path) as f:
        head = f.readline().rstrip("\n").split("\t")
        return [dict(zip(head, line.rstrip("\n").split("\t"))) for line in f if line.strip()]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "photo-bench", "probe", "probe"))
    ap.add_argument("--folds", type=int, default=5)
    ap.add_argument("--threshold", type=float, default=None,
                    help="also show the figures at this confidence threshold")
    ap.add_argument("--save", help="write each photo's reading here (TSV)")
    ap.add_argument("--keep", help="keep each fold's fitted tables in this folder, and use those already there")
    args = ap.parse_args()
    photos = os.path.normpath(args.photos)
    if not os.path.isdir(photos):
        print(f"The development photos are not there ({photos}): nothing measured.")
        return 1
    if not os.access(args.probe, os.X_OK):
        print(f"No probe program at {args.probe}: build the target photo_probe first.")
        return 1
    missing = [package for module, package in (("cv2", "python3-opencv"), ("sklearn", "python3-sklearn"),
                                              ("torch", "python3-torch"))
               if importlib.util.find_spec(module) is None]
    if missing:
        print(f"Fitting needs {', '.join(missing)}: nothing measured.")
        return 1
    fit = load_fit()

    kinds = {k: read_labels(os.path.join(photos, k, "labels.tsv")) for k in ("rig", "closeup")}
    values = sorted({Decimal(r["ohms"]).normalize() for rows in kinds.values() for r in rows})
    random.Random(19).shuffle(values)
    fold_of = {v: i % args.folds for i, v in enumerate(values)}

    results = []  # (kind, row, rings, value, confidence, reason, ms)
    with tempfile.TemporaryDirectory() as tmp:
        keep = args.keep or tmp
        os.makedirs(keep, exist_ok=True)
        def fit_all(script, suffix, extra):
            """Every fold's table from one fitting script, two at a time."""
            jobs = []
            for fold in range(args.folds):
                held = ",".join(str(v) for v in values if fold_of[v] == fold)
                out = os.path.join(keep, f"fold{fold}.{suffix}")
                if not os.path.exists(out):
                    jobs.append([sys.executable, os.path.join(ROOT, "scripts", script), "--photos", photos,
                                 "--probe", args.probe, "--exclude", held, "--out", out] + extra(fold))
            running = []
            while jobs or running:
                while jobs and len(running) < 2:
                    running.append(subprocess.Popen(jobs.pop(0), stderr=subprocess.DEVNULL))
                time.sleep(1)
                for job in [j for j in running if j.poll() is not None]:
                    running.remove(job)
                    if job.returncode != 0:
                        sys.exit(f"fitting failed: {' '.join(job.args)}")

        # the segmenter matches whole photos' rings with the fold's colour table
        fit_all("fit-photo.py", "tsv", lambda fold: [])
        fit_all("fit-segmenter.py", "onnx", lambda fold: ["--colours", os.path.join(keep, f"fold{fold}.tsv")])
        for fold in range(args.folds):
            env = dict(os.environ, RINGCODE_PHOTO_MODEL=os.path.join(keep, f"fold{fold}.tsv"),
                       RINGCODE_PHOTO_SEGMENTER=os.path.join(keep, f"fold{fold}.onnx"))
            for kind, rows in kinds.items():
                mine = [r for r in rows if fold_of[Decimal(r["ohms"]).normalize()] == fold]
                if not mine:
                    continue
                files = [os.path.join(photos, kind, r["file"]) for r in mine]
                out = subprocess.run(["taskset", "-c", "0", args.probe, "read"] + files, env=env,
                                     capture_output=True, text=True, check=True).stdout
                for r, line in zip(mine, out.splitlines()):
                    f = line.split("\t")
                    results.append((kind, r, f[1].split(), f[2], float(f[3]), f[4], float(f[6])))

    if args.save:
        with open(args.save, "w") as out:
            out.write("kind\tfile\tohms\trings\tvalue\tconfidence\treason\tms\n")
            for kind, r, rings, value, conf, reason, ms in results:
                out.write(f"{kind}\t{r['file']}\t{r['ohms']}\t{' '.join(rings)}\t{value}\t{conf:.4f}\t{reason}\t{ms:.1f}\n")
    for kind in kinds:
        res = [x for x in results if x[0] == kind]
        n = len(res)
        right = sum(1 for x in res if not x[5] and Decimal(x[3] or "0") == Decimal(x[1]["ohms"]))
        wrong = sum(1 for x in res if not x[5] and Decimal(x[3] or "0") != Decimal(x[1]["ohms"]))
        unsure = sum(1 for x in res if x[5])
        print(f"{kind}: {n} photos, {args.folds} folds by value: right {right} ({100 * right / n:.1f} %), "
              f"confidently wrong {wrong} ({100 * wrong / n:.1f} %), cannot tell {unsure} ({100 * unsure / n:.1f} %)")
        guessed = [x for x in res if x[3]]
        top = sum(1 for x in guessed if Decimal(x[3]) == Decimal(x[1]["ohms"]))
        print(f"  the likeliest value, whatever its confidence, is right for {top} of {n}")
        sure = [x for x in res if not x[5] and x[4] >= 0.9]
        sure_wrong = sum(1 for x in sure if Decimal(x[3]) != Decimal(x[1]["ohms"]))
        print(f"  calibration: {len(sure)} readings at confidence >= 0.9, {sure_wrong} of them wrong")
        for lo, hi in ((0.0, 0.3), (0.3, 0.5), (0.5, 0.7), (0.7, 0.9), (0.9, 1.01)):
            b = [x for x in guessed if lo <= x[4] < hi]
            if b:
                ok = sum(1 for x in b if Decimal(x[3]) == Decimal(x[1]["ohms"]))
                print(f"    confidence {lo:.1f}-{min(hi, 1):.1f}: {len(b)} photos, {ok} right ({100 * ok / len(b):.0f} %)")
        times = [x[6] for x in res]
        print(f"  median time per photo {statistics.median(times):.1f} ms (one call, taskset -c 0)")
        if args.threshold is not None:
            t = args.threshold
            r2 = sum(1 for x in guessed if x[4] >= t and Decimal(x[3]) == Decimal(x[1]["ohms"]))
            w2 = sum(1 for x in guessed if x[4] >= t and Decimal(x[3]) != Decimal(x[1]["ohms"]))
            print(f"  at threshold {t}: right {r2} ({100 * r2 / n:.1f} %), confidently wrong {w2} ({100 * w2 / n:.1f} %)")
        wrongs = [x for x in res if x[3] and Decimal(x[3]) != Decimal(x[1]["ohms"])]
        for x in wrongs:
            label = " ".join(fit.rings_for(x[1]["ohms"], int(x[1]["rings"]), x[1].get("tolerance_pct", "5")) or [])
            print(f"    {x[1]['file']}: {label} read {' '.join(x[2])} ({x[4]:.2f}{', ' + x[5] if x[5] else ''})")

    # ring colours: where the reading has as many rings as the label
    confusion = defaultdict(Counter)
    for kind, r, rings, value, conf, reason, ms in results:
        want = fit.rings_for(r["ohms"], int(r["rings"]), r.get("tolerance_pct", "5"))
        if want and len(want) == len(rings):
            for a, b in zip(want, rings):
                confusion[a][b] += 1
    names = [c for c in fit.COLOURS if c in confusion or any(c in v for v in confusion.values())]
    print("ring colours (rows: true, columns: read; readings with the label's ring count):")
    print("        " + "".join(f"{c[:6]:>7}" for c in names))
    for a in names:
        print(f"{a[:7]:>7} " + "".join(f"{confusion[a][b] or '.':>7}" for b in names))

    # photos with no resistor: drawn here, since the sets have none
    import cv2
    import numpy as np
    rng = np.random.default_rng(19)
    with tempfile.TemporaryDirectory() as tmp:
        empty = []
        for i in range(12):
            im = np.full((480, 640, 3), rng.integers(60, 240, 3), np.uint8)
            if i % 3 == 1:
                im = rng.integers(0, 256, (480, 640, 3), dtype=np.uint8)
            elif i % 3 == 2:
                for _ in range(6):
                    c = tuple(int(v) for v in rng.integers(0, 256, 3))
                    p1 = tuple(int(v) for v in rng.integers(0, 600, 2))
                    cv2.circle(im, p1, int(rng.integers(10, 80)), c, -1)
                    cv2.line(im, p1, tuple(int(v) for v in rng.integers(0, 600, 2)), c, int(rng.integers(2, 12)))
            path = os.path.join(tmp, f"empty{i}.png")
            cv2.imwrite(path, im)
            empty.append(path)
        out = subprocess.run([args.probe, "read"] + empty, capture_output=True, text=True).stdout.splitlines()
        made_up = [line.split("\t")[0] for line in out if not line.split("\t")[4]]
        print(f"no resistor (12 drawn: plain, noise, shapes): {len(out) - len(made_up)} cannot tell, "
              f"{len(made_up)} read as a value{(': ' + ', '.join(made_up)) if made_up else ''}")

    # one photo as a whole process (decoding included), and the peak memory for 12 megapixels
    one = os.path.join(photos, "closeup", kinds["closeup"][0]["file"])
    runs = []
    for _ in range(7):
        t0 = time.perf_counter()
        subprocess.run(["taskset", "-c", "0", args.probe, "read", one], capture_output=True, check=True)
        runs.append((time.perf_counter() - t0) * 1000)
    print(f"one 1280x720 photo as a whole process: {statistics.median(runs):.0f} ms (median of 7)")
    big = os.path.join(tempfile.gettempdir(), "measure-photo-12mp.jpg")
    sample = cv2.imread(os.path.join(photos, "closeup", kinds["closeup"][0]["file"]))
    cv2.imwrite(big, cv2.resize(sample, (4000, 3000), interpolation=cv2.INTER_CUBIC))
    out = subprocess.run(["/usr/bin/time", "-f", "%M", "taskset", "-c", "0", args.probe, "read", big],
                         capture_output=True, text=True)
    os.unlink(big)
    print(f"peak memory reading a 4000x3000 JPEG: {int(out.stderr.strip().splitlines()[-1]) / 1024:.0f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
