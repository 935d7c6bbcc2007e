#!/usr/bin/python3
"""The photo reader measured on photos of values it was not fitted on.

    bench/photo/measure.py [--photos DIR] [--probe PROBE] [--folds 5] [--keep DIR]
                           [--diagram FILE.png] [--write-calibration FILE] [--consistency]
                           [--read-valued] [--fit-valued]

For rig/ and closeup/: the values are dealt into folds; for each fold the
colour table and the ring segmenter are fitted again without that fold's
values (in any set) and the fold's photos are read with them. With
--read-valued, valued/'s values join the folds and each of its parts is read
too, cut as the reader cuts a part it detects (its labelled box widened);
with --fit-valued the tables are fitted on valued/ as well (--also valued).
The
calibration (scripts/fit-calibration.py) and its threshold are measured
nested: for each fold they are fitted and chosen on the other folds'
readings only, and applied to this one; beside that, the same fitted on
every fold and applied to all, whose difference is what choosing costs.
Prints right / confidently wrong / cannot tell per kind, the expected
calibration error, a reliability diagram (FILE.png), the confusion between
ring colours, the median time per photo (one call, one core) and the peak
memory for a 12-megapixel photo. --write-calibration writes the calibration
fitted on every fold's readings (photo/model/calibration.inc is that).
--consistency reads every development photo turned, mirrored, darker,
brighter, under a warm and a cold cast, at half size and as a JPEG of
quality 40 with the built-in tables, and counts the readings that change.
Then the finder on detect/: the share of its photos whose part is found
where the label's box is; --detect-held-out FILE counts only the photos named
there, the fifth of detect/ the part finder's network was not fitted on
(scripts/fit-finder.py --held-out). Last, how far the reader carries to
the other labelled captures, bodies/ and dome/, which nothing is fitted on,
and real photos with no resistor: detect/'s backgrounds beside its parts.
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
from photofit import boxes, probe, readings, tsv  # noqa: E402 (the fitting scripts' own)
from photofit.readings import Reading  # noqa: E402
from photofit.rings import COLOURS, SPELLING, rings_for  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "photo-bench", "probe", "probe"))
    ap.add_argument("--folds", type=int, default=5)
    ap.add_argument("--threshold", type=float, default=None,
                    help="also show the figures at this confidence threshold")
    ap.add_argument("--save", help="write each photo's reading here (TSV)")
    ap.add_argument("--keep", help="keep each fold's fitted tables in this folder, and use those already there")
    ap.add_argument("--diagram", help="the reliability diagram (PNG); by default beside the probe's folder")
    ap.add_argument("--write-calibration", help="write the calibration fitted on every fold's readings here")
    ap.add_argument("--consistency", action="store_true", help="also read the photos turned, lit and spoiled")
    ap.add_argument("--detect-held-out", help="measure the finder only on the detect/ photos named in this file")
    ap.add_argument("--readings", help="only the calibration, from readings saved before (--save)")
    ap.add_argument("--read-valued", action="store_true", help="also read valued/'s parts, cut to their boxes")
    ap.add_argument("--fit-valued", action="store_true", help="fit the tables on valued/ as well")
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
    if args.readings:
        calibrated(readings.load(args.readings), args)
        return 0

    kinds = {k: tsv.read(os.path.join(photos, k, "labels.tsv")) for k in ("rig", "closeup")}
    valued_rows = tsv.read(os.path.join(photos, "valued", "labels.tsv")) if args.read_valued else []
    values = sorted({Decimal(r["ohms"]).normalize() for rows in list(kinds.values()) + [valued_rows] for r in rows})
    random.Random(19).shuffle(values)
    fold_of = {v: i % args.folds for i, v in enumerate(values)}

    results = []  # a Reading of each photo
    with tempfile.TemporaryDirectory() as tmp:
        keep = args.keep or tmp
        parts = boxes.cut_parts(os.path.join(photos, "valued"), valued_rows, tmp)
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
        also = ["--also", "valued"] if args.fit_valued else []
        fit_all("fit-photo.py", "tsv", lambda fold: also)
        fit_all("fit-segmenter.py", "onnx", lambda fold: ["--colours", os.path.join(keep, f"fold{fold}.tsv")] + also)
        for fold in range(args.folds):
            env = dict(os.environ, RINGCODE_PHOTO_MODEL=os.path.join(keep, f"fold{fold}.tsv"),
                       RINGCODE_PHOTO_SEGMENTER=os.path.join(keep, f"fold{fold}.onnx"))
            for kind, rows in kinds.items():
                mine = [r for r in rows if fold_of[Decimal(r["ohms"]).normalize()] == fold]
                if not mine:
                    continue
                files = [os.path.join(photos, kind, r["file"]) for r in mine]
                for r, read in zip(mine, probe.read(args.probe, files, env=env, one_core=True)):
                    results.append(Reading(kind, r, fold, read))
            mine = [(path, row) for path, (row, _) in parts.items()
                    if fold_of[Decimal(row["ohms"]).normalize()] == fold]
            for (path, row), read in zip(mine, probe.read(args.probe, [p for p, _ in mine], env=env, one_core=True)):
                results.append(Reading("valued", dict(row, file=os.path.basename(path)), fold, read))
        if valued_rows:
            kinds["valued"] = valued_rows

    if args.save:
        readings.save(args.save, results)
    calibrated(results, args)
    for kind in kinds:
        res = [x for x in results if x.kind == kind]
        n = len(res)
        right = sum(1 for x in res if x.read.sure and x.right)
        wrong = sum(1 for x in res if x.read.sure and not x.right)
        unsure = sum(1 for x in res if not x.read.sure)
        print(f"{kind}: {n} {'parts' if kind == 'valued' else 'photos'}, {args.folds} folds by value: right {right} ({100 * right / n:.1f} %), "
              f"confidently wrong {wrong} ({100 * wrong / n:.1f} %), cannot tell {unsure} ({100 * unsure / n:.1f} %)")
        guessed = [x for x in res if x.read.value]
        top = sum(1 for x in guessed if x.right)
        print(f"  the likeliest value, whatever its confidence, is right for {top} of {n}")
        sure = [x for x in res if x.read.sure and x.read.confidence >= 0.9]
        sure_wrong = sum(1 for x in sure if not x.right)
        print(f"  calibration: {len(sure)} readings at confidence >= 0.9, {sure_wrong} of them wrong")
        for lo, hi in ((0.0, 0.3), (0.3, 0.5), (0.5, 0.7), (0.7, 0.9), (0.9, 1.01)):
            b = [x for x in guessed if lo <= x.read.confidence < hi]
            if b:
                ok = sum(1 for x in b if x.right)
                print(f"    confidence {lo:.1f}-{min(hi, 1):.1f}: {len(b)} photos, {ok} right ({100 * ok / len(b):.0f} %)")
        times = [x.read.ms for x in res]
        print(f"  median time per photo {statistics.median(times):.1f} ms (one call, taskset -c 0)")
        if args.threshold is not None:
            t = args.threshold
            r2 = sum(1 for x in guessed if x.read.confidence >= t and x.right)
            w2 = sum(1 for x in guessed if x.read.confidence >= t and not x.right)
            print(f"  at threshold {t}: right {r2} ({100 * r2 / n:.1f} %), confidently wrong {w2} ({100 * w2 / n:.1f} %)")
        for x in guessed:
            if not x.right:
                label = " ".join(labelled_rings(x.label) or [])
                print(f"    {x.label['file']}: {label} read {' '.join(x.read.rings)} ({x.read.confidence:.2f}"
                      f"{', ' + x.read.reason if x.read.reason else ''})")

    # ring colours: where the reading has as many rings as the label
    confusion = defaultdict(Counter)
    for x in results:
        want = labelled_rings(x.label)
        if want and len(want) == len(x.read.rings):
            for a, b in zip(want, x.read.rings):
                confusion[a][b] += 1
    names = [c for c in COLOURS if c in confusion or any(c in v for v in confusion.values())]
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
        out = probe.read(args.probe, empty)
        made_up = [r.file for r in out if r.sure]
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
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "12mp.jpg")
        cv2.imwrite(big, cv2.resize(cv2.imread(one), (4000, 3000), interpolation=cv2.INTER_CUBIC))
        out = subprocess.run(["/usr/bin/time", "-f", "%M", "taskset", "-c", "0", args.probe, "read", big],
                             capture_output=True, text=True)
    print(f"peak memory reading a 4000x3000 JPEG: {int(out.stderr.strip().splitlines()[-1]) / 1024:.0f} MiB")
    finder(args.probe, photos, args.detect_held_out)
    real_backgrounds(args.probe, photos)
    other_sets(args.probe, photos)
    if args.consistency:
        consistency(args.probe, photos, kinds)
    return 0


def labelled_rings(label):
    """The colours a rig/ or closeup/ label calls for (valued/'s labels say no ring count)."""
    if "rings" not in label:
        return None
    return rings_for(label["ohms"], int(label["rings"]), label.get("tolerance_pct", "5"))


def calibrated(results, args):
    """The calibration and threshold measured nested, and what choosing them costs."""
    from photofit import calibration  # needs numpy and sklearn
    folds = sorted({x.fold for x in results})
    guessed = [x for x in results if x.read.value]
    nested = {}  # id(reading) -> (calibrated confidence, threshold)
    for fold in folds:
        others = [x for x in guessed if x.fold != fold]
        tables = calibration.fit(others)
        t = calibration.choose_threshold(others, tables)
        print(f"fold {fold}: threshold {t:.2f}, chosen on the other folds")
        for x in guessed:
            if x.fold == fold:
                nested[id(x)] = (calibration.apply(tables, x.weight, x.agreed), t)
    tables = calibration.fit(guessed)
    t_all = calibration.choose_threshold(guessed, tables)
    if args.write_calibration:
        calibration.write(args.write_calibration, tables, t_all)
        print(f"calibration fitted on every fold written to {args.write_calibration} (threshold {t_all:.2f})")
    print("calibrated confidence; 'nested': fitted and its threshold chosen on the other folds, "
          f"'chosen on all': fitted and chosen on every fold (threshold {t_all:.2f})")
    for kind in sorted({x.kind for x in results}):
        res = [x for x in results if x.kind == kind]
        n = len(res)
        for name, conf_of in (("nested", lambda x: nested[id(x)]),
                              ("chosen on all", lambda x: (calibration.apply(tables, x.weight, x.agreed), t_all))):
            sure = [x for x in res if x.read.value and conf_of(x)[0] >= conf_of(x)[1]]
            right = sum(1 for x in sure if x.right)
            wrong = len(sure) - right
            print(f"  {kind} {name}: right {right} ({100 * right / n:.1f} %), confidently wrong {wrong} "
                  f"({100 * wrong / n:.1f} %), cannot tell {n - len(sure)} ({100 * (n - len(sure)) / n:.1f} %)")
    pairs = [(nested[id(x)][0], x.right) for x in guessed]
    bins = []
    for b in range(10):
        lo, hi = b / 10, (b + 1) / 10
        inside = [(c, r) for c, r in pairs if lo <= c < hi or (b == 9 and c == 1.0)]
        if inside:
            bins.append((lo, hi, len(inside), sum(c for c, _ in inside) / len(inside),
                         sum(1 for _, r in inside if r) / len(inside)))
    ece = sum(n * abs(c - r) for _, _, n, c, r in bins) / len(pairs)
    raw_bins = []
    for b in range(10):
        inside = [(x.weight, x.right) for x in guessed if b / 10 <= x.weight < (b + 1) / 10 or (b == 9 and x.weight == 1.0)]
        if inside:
            raw_bins.append((len(inside), sum(c for c, _ in inside) / len(inside),
                             sum(1 for _, r in inside if r) / len(inside)))
    raw_ece = sum(n * abs(c - r) for n, c, r in raw_bins) / len(pairs)
    print(f"expected calibration error, nested, {len(pairs)} readings with a likeliest value, 10 bins: {ece:.3f} "
          f"(the weight before calibration: {raw_ece:.3f})")
    for lo, hi, n, c, r in bins:
        flag = "  off by more than 0.1" if n >= 10 and abs(c - r) > 0.1 else ""
        print(f"    {lo:.1f}-{hi:.1f}: {n:3d} readings, mean confidence {c:.2f}, share right {r:.2f}{flag}")
    diagram = args.diagram or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.probe))),
                                           "photo-reliability.png")
    draw_reliability(diagram, bins, ece)
    print(f"reliability diagram: {diagram}")


def draw_reliability(path, bins, ece):
    """Confidence bins against the share right, with counts (OpenCV: no plotting library needed)."""
    import cv2
    import numpy as np
    size, margin = 480, 60
    im = np.full((size + 2 * margin, size + 2 * margin, 3), 255, np.uint8)
    at = lambda c, r: (int(margin + c * size), int(margin + (1 - r) * size))
    cv2.rectangle(im, at(0, 1), at(1, 0), (0, 0, 0), 1)
    cv2.line(im, at(0, 0), at(1, 1), (160, 160, 160), 1, cv2.LINE_AA)
    for lo, hi, n, c, r in bins:
        cv2.rectangle(im, at(lo + 0.01, r), at(hi - 0.01, 0), (200, 140, 60), -1)
        cv2.circle(im, at(c, r), 4, (0, 0, 200), -1, cv2.LINE_AA)
        top = at(lo, r)
        cv2.putText(im, str(n), (top[0] + 6, min(top[1] - 6, at(0, 0)[1] - 6) if r < 0.95 else top[1] + 16),
                    cv2.FONT_HERSHEY_SIMPLEX, 0.4, (0, 0, 0) if r < 0.95 else (255, 255, 255), 1, cv2.LINE_AA)
    for v in (0, 0.5, 1):
        cv2.putText(im, f"{v:.1f}", (at(v, 0)[0] - 10, at(v, 0)[1] + 18), cv2.FONT_HERSHEY_SIMPLEX, 0.4, (0, 0, 0), 1)
        cv2.putText(im, f"{v:.1f}", (at(0, v)[0] - 30, at(0, v)[1] + 4), cv2.FONT_HERSHEY_SIMPLEX, 0.4, (0, 0, 0), 1)
    cv2.putText(im, "confidence (bars: share right, dots: mean confidence, numbers: readings)",
                (margin - 40, size + margin + 40), cv2.FONT_HERSHEY_SIMPLEX, 0.4, (0, 0, 0), 1, cv2.LINE_AA)
    cv2.putText(im, f"out of fold, nested; expected calibration error {ece:.3f}", (margin, margin - 20),
                cv2.FONT_HERSHEY_SIMPLEX, 0.5, (0, 0, 0), 1, cv2.LINE_AA)
    cv2.imwrite(path, im)


def finder(probe_path, photos, held_out=None):
    """The share of detect/'s photos (or of those held out of the finder's fitting) whose part is
    found: the body's box overlapping a labelled one by at least half (intersection over union,
    upright boxes)."""
    import cv2
    folder = os.path.join(photos, "detect")
    labelled = []
    only = None
    if held_out:
        with open(held_out) as f:
            only = {line.strip().rsplit(".", 1)[0] for line in f if line.strip()}
    for name in sorted(os.listdir(os.path.join(folder, "labels"))):
        if only is not None and name[:-4] not in only:
            continue
        parts = boxes.read(os.path.join(folder, "labels", name))
        image = os.path.join(folder, "images", name[:-4] + ".jpg")
        if parts and os.path.exists(image):
            labelled.append((image, parts))
    if not labelled:
        print("finder: no labelled detect/ photos")
        return
    found = 0
    for (image, parts), read in zip(labelled, probe.read(probe_path, [i for i, _ in labelled])):
        cx, cy, length, width, angle = read.body
        if length <= 0:
            continue
        h, w = cv2.imread(image).shape[:2]
        corners = cv2.boxPoints(((cx, cy), (length, width), angle))
        x0, y0 = corners.min(axis=0)
        x1, y1 = corners.max(axis=0)
        if max(boxes.overlap(b, w, h, x0, y0, x1, y1) for b in parts) >= 0.5:
            found += 1
    print(f"finder: the part found (upright box overlapping a labelled one by >= 0.5) in {found} of "
          f"{len(labelled)} {'held-out ' if only is not None else ''}detect/ photos ({100 * found / len(labelled):.1f} %)")


def real_backgrounds(probe_path, photos):
    """Photos with no resistor, from real ones: of each detect/ photo, the largest strip of it
    beside every labelled part (each box doubled, for the leads), if at least 160 px each way.
    Desks, wood, breadboards, stray leads and other parts: none may be read as a value."""
    import cv2
    folder = os.path.join(photos, "detect")
    if not os.path.isdir(os.path.join(folder, "labels")):
        return
    with tempfile.TemporaryDirectory() as tmp:
        cut = []
        for name in sorted(os.listdir(os.path.join(folder, "labels"))):
            image = cv2.imread(os.path.join(folder, "images", name[:-4] + ".jpg"))
            if image is None:
                continue
            background = boxes.beside_every_part(image, boxes.read(os.path.join(folder, "labels", name), every_class=True))
            if background is not None:
                path = os.path.join(tmp, f"{len(cut)}.jpg")
                cv2.imwrite(path, background)
                cut.append(path)
        made_up = sum(1 for read in probe.read(probe_path, cut) if read.sure)
    print(f"no resistor ({len(cut)} real backgrounds cut from detect/ beside every labelled part): "
          f"{len(cut) - made_up} cannot tell, {made_up} read as a value")


def other_sets(probe_path, photos):
    """bodies/ and dome/, read with the built-in tables, which were never fitted on them: how far
    the reader carries to captures unlike rig/ and closeup/. bodies/ are close crops (set on a
    margin, as the fitting sets them) with every ring labelled; dome/ has the first three."""
    from photofit.margins import set_on_margins  # needs OpenCV
    for kind, column in (("bodies", "colours"), ("dome", "first_three")):
        folder = os.path.join(photos, kind)
        if not os.path.isfile(os.path.join(folder, "labels.tsv")):
            continue
        rows = tsv.read(os.path.join(folder, "labels.tsv"))
        files = [os.path.join(folder, r["file"]) for r in rows]
        with tempfile.TemporaryDirectory() as tmp:
            read = {r.file: r for r in probe.read(probe_path, set_on_margins(files, tmp) if kind == "bodies" else files)}
        likeliest = sure = wrong = 0
        for r in rows:
            want = [SPELLING.get(c, c) for c in r[column].split()]
            rings = read[r["file"]].rings if r["file"] in read else []
            right = rings[:len(want)] == want and (kind == "dome" or len(rings) == len(want))
            likeliest += right
            sure += right and read[r["file"]].sure
            wrong += not right and r["file"] in read and read[r["file"]].sure
        what = "every ring" if kind == "bodies" else "the first three rings"
        print(f"{kind}/ (built-in tables, never fitted on it): {what} right in the likeliest reading for "
              f"{likeliest} of {len(rows)}; read right {sure}, confidently wrong {wrong}")


def consistency(probe_path, photos, kinds):
    """Every development photo turned, mirrored, lit and spoiled, read with the built-in tables."""
    import cv2
    import numpy as np
    turns = {"90": lambda im: cv2.rotate(im, cv2.ROTATE_90_CLOCKWISE), "180": lambda im: cv2.rotate(im, cv2.ROTATE_180),
             "270": lambda im: cv2.rotate(im, cv2.ROTATE_90_COUNTERCLOCKWISE), "mirror": lambda im: cv2.flip(im, 1)}
    def cast(im, gains):
        return np.clip(im.astype(np.float32) * np.array(gains, np.float32), 0, 255).astype(np.uint8)
    others = {"x0.6": lambda im: cast(im, (0.6, 0.6, 0.6)), "x1.3": lambda im: cast(im, (1.3, 1.3, 1.3)),
              "warm": lambda im: cast(im, (0.8, 0.95, 1.15)), "cold": lambda im: cast(im, (1.15, 1.0, 0.85)),
              "half": lambda im: cv2.resize(im, None, fx=0.5, fy=0.5, interpolation=cv2.INTER_AREA),
              "jpeg40": None}
    def read(paths):
        return [(r.value, r.confidence, r.sure) for r in probe.read(probe_path, paths, one_core=True)]
    print("consistency: every development photo read with the built-in tables (fitted on them: only the change counts)")
    with tempfile.TemporaryDirectory() as tmp:
        for kind, rows in kinds.items():
            files = [os.path.join(photos, kind, r["file"]) for r in rows]
            base = read(files)
            for name, make in list(turns.items()) + list(others.items()):
                paths = []
                for i, f in enumerate(files):
                    im = cv2.imread(f)
                    path = os.path.join(tmp, f"{i}.png")
                    if make is None:
                        path = os.path.join(tmp, f"{i}.jpg")
                        cv2.imwrite(path, im, [cv2.IMWRITE_JPEG_QUALITY, 40])
                    else:
                        cv2.imwrite(path, make(im))
                    paths.append(path)
                now = read(paths)
                changed = moved = unsure = wrong = 0
                for r, (v0, c0, s0), (v1, c1, s1) in zip(rows, base, now):
                    if (v0, s0) != (v1, s1):
                        changed += 1
                    elif abs(c0 - c1) > 0.05:
                        moved += 1
                    if s0 and not s1:
                        unsure += 1
                    ok0 = s0 and v0 and Decimal(v0) == Decimal(r["ohms"])
                    if ok0 and s1 and (not v1 or Decimal(v1) != Decimal(r["ohms"])):
                        wrong += 1
                print(f"  {kind} {name:>6}: {len(rows)} photos, answer changed {changed}, confidence moved > 0.05 "
                      f"{moved}, became cannot tell {unsure}, right became confidently wrong {wrong}")


if __name__ == "__main__":
    sys.exit(main())
