#!/usr/bin/python3
"""Fits the photo reader's ring colour table from the labelled photos.

    scripts/fit-photo.py [--photos DIR] [--probe PROBE] [--exclude OHMS,...] [--also SETS] [--out FILE]

The photos are the development set (by default shared/data/photos in the
folder above the project); they are read, never copied. Ring colours come from:
  - crops/: bodies with a colour label per pixel (every ring's colour);
  - rig/ and closeup/: whole photos labelled with their value, whose rings
    are found by the reader itself (the probe program's `see`) and matched to
    the colours the value and tolerance call for, in whichever direction and
    choice of the rings found fits the crop-fitted table best;
  - with --also bodies,dome, two more sets (measured: they do not help on
    rig/ and closeup/, so they are left out unless asked for):
    bodies/, close crops labelled with every ring, set on a plain margin so
    that the reader finds them as it finds a part, and matched the same way;
    dome/, a bright dome's photos labelled with the first three rings, taken
    from the end away from the tolerance ring where four or five are found
    (no best fit of colours chooses them: the table cannot be trusted under
    that light);
  - with --also valued: valued/, photos from a distance labelled with their
    value and each part's box; each part is cut as the reader cuts a part it
    detects, and the rings that carry the value (on a 4-ring or a 5-ring part:
    the label says neither, nor the tolerance) are matched to a run of
    adjacent rings found, either way round;
  - textbook paints on the usual bodies (no photo), so that clean saturated
    rings are not extrapolated;
and every measured ring again as seen under a cold and a warm lamp.
Values in --exclude are left out of every source (the benchmark's folds).
The table is a multinomial logistic model over the ring's and the body's
colour (CIE Lab), their difference and how the ring's lightness varies (gold
glitters), with every product of two of them; its softening (temperature) is
fitted on the whole photos' rings with their values left out in turn.
Written as text (FILE) or, for a name ending .inc, as the C++ text the reader
builds in (photo/model/colours.inc).
"""
import argparse
import itertools
import os
import sys
import tempfile
from collections import Counter
from dataclasses import dataclass
from decimal import Decimal

import numpy as np

try:
    import cv2
    from sklearn.linear_model import LogisticRegression
    from sklearn.preprocessing import PolynomialFeatures
except ImportError as e:  # Debian: python3-opencv python3-sklearn
    sys.exit(f"fit-photo: {e}; install python3-opencv and python3-sklearn")

from photofit import probe, tsv, valued  # noqa: E402 (beside this script)
from photofit.margins import set_on_margins  # noqa: E402
from photofit.paints import BODIES, LIGHTS, PAINTS  # noqa: E402
from photofit.probe import Patch  # noqa: E402
from photofit.rings import COLOURS, MASK, SPELLING, crop_value, rings_for, value_of_rings  # noqa: E402

CLIP = 4.0  # standardised features are held to this, so that no colour is extrapolated far
DEGREE = 2  # products of two features: the light and the body's tint bend the colours
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


@dataclass
class Sample:
    """A ring fitted on: its colour and its body's (Patch), the paint it is (index in COLOURS), how much
    it counts, the value it belongs to (the held-out folds of the softening), and whether it is from a
    whole photo of the kinds read in earnest (the softening is fitted on those)."""
    ring: Patch
    body: Patch
    colour: int
    weight: float
    group: str
    photo: bool = False


@dataclass
class Labelled:
    """A bodies/ or dome/ photo: what the reader finds, and the label's colours (indices) and value."""
    seen: probe.Seen
    labels: list
    value: str


def textbook_rings():
    """Samples of the textbook paints on the usual bodies under every light."""
    out = []
    for name, paint in PAINTS.items():
        for body in BODIES:
            for light in LIGHTS:
                pix = np.array([[paint, body]], np.float64) * np.array(light)
                pix = np.clip(pix, 0, 255).astype(np.uint8)
                ring_lab, body_lab = lab(pix)[0]
                out.append(Sample(Patch(ring_lab, 2.0), Patch(body_lab, 2.0), COLOURS.index(name), 0.3, "textbook"))
    return out


# Lamps a photo may be taken under, as factors on (B, G, R): every ring
# measured is also fitted as if seen under these, body and all.
CASTS = [(1.1, 1.0, 0.8), (0.8, 0.95, 1.1)]


def under_cast(sample, cast):
    """The sample as the same ring and body would give it under another lamp, counting less."""
    pix = np.array([[sample.ring.lab, sample.body.lab]], np.float32)
    bgr = cv2.cvtColor(pix, cv2.COLOR_Lab2BGR) * np.array(cast, np.float32)
    out = cv2.cvtColor(np.clip(bgr, 0, 1).astype(np.float32), cv2.COLOR_BGR2Lab)[0]
    return Sample(Patch(out[0], sample.ring.spread), Patch(out[1], sample.body.spread), sample.colour,
                  sample.weight * 0.15, sample.group)


def lab(bgr):
    return cv2.cvtColor(bgr.astype(np.float32) / 255, cv2.COLOR_BGR2Lab)


def dist(a, b):
    d = np.asarray(a, np.float32) - np.asarray(b, np.float32)
    return np.sqrt((d[..., 0] * 0.8) ** 2 + d[..., 1] ** 2 + d[..., 2] ** 2)


def spread_of(column_l):
    """The interquartile range of lightness down each column, as the reader takes it."""
    s = np.sort(column_l, axis=0)
    n = s.shape[0]
    return s[n * 3 // 4] - s[n // 4]


def crop_rings(image, mask):
    """(ring, body, colour name) of each ring of one crop, measured as the reader measures."""
    L = lab(image)
    h = L.shape[0]
    half = max(1, int(h * 0.22))
    rows = slice(h // 2 - half, h // 2 + half + 1)
    axis = np.median(L[rows], axis=0)
    spread = spread_of(L[rows][:, :, 0])
    labels = mask[rows]
    col = np.array([np.bincount(labels[:, x], minlength=13).argmax() for x in range(labels.shape[1])])
    ringcols = np.nonzero(col)[0]
    if len(ringcols) == 0:
        return []
    span = range(max(0, ringcols[0] - 5), min(len(col), ringcols[-1] + 6))
    bodycols = [x for x in span if col[x] == 0]
    if len(bodycols) < 5:
        return []
    pts = axis[bodycols]
    counts = [(dist(pts, p) < 6).sum() for p in pts]
    centre = pts[int(np.argmax(counts))]
    near = dist(pts, centre) < 8
    body = Patch(np.median(pts[near], axis=0), float(np.median(spread[bodycols][near])))
    out = []
    x = 0
    while x < len(col):
        if col[x] == 0:
            x += 1
            continue
        e = x
        while e < len(col) and col[e] == col[x]:
            e += 1
        if e - x >= 3:
            trim = 1 if e - x >= 5 else 0
            core = slice(x + trim, e - trim)
            out.append((Patch(np.median(axis[core], axis=0), float(np.median(spread[core]))), body, MASK[int(col[x])]))
        x = e
    return out


def features(ring, body):
    r, b = np.asarray(ring.lab, np.float64), np.asarray(body.lab, np.float64)
    return np.concatenate([r, b, r - b, [np.log((ring.spread + 1.0) / (body.spread + 1.0))]])


def arrays(samples):
    """Features, colours and weights of the samples, for the model."""
    return (np.array([features(s.ring, s.body) for s in samples]), np.array([s.colour for s in samples]),
            np.array([s.weight for s in samples]))


def labelled_set(photos, kind, column, exclude, probe_path):
    """The bodies/ or dome/ photos whose body is found and whose value is not excluded, as
    Labelled. dome/ gives the first three rings: its value is taken as a 4-ring part's. bodies/ are
    close crops, set on a margin first."""
    d = os.path.join(photos, kind)
    if not os.path.isfile(os.path.join(d, "labels.tsv")):
        return []
    rows = []
    for r in tsv.read(os.path.join(d, "labels.tsv")):
        colours = [SPELLING.get(c, c) for c in r[column].split()]
        if any(c not in COLOURS for c in colours):
            continue
        value = value_of_rings(colours + ["gold"] if kind == "dome" else colours)
        if value is None or value in exclude:
            continue
        rows.append((r, [COLOURS.index(c) for c in colours], str(value)))
    files = [os.path.join(d, r["file"]) for r, *_ in rows]
    with tempfile.TemporaryDirectory() as margins:
        seen = probe.see(probe_path, set_on_margins(files, margins) if kind == "bodies" else files)
    return [Labelled(seen[r["file"]], labels, value) for r, labels, value in rows if r["file"] in seen]


class Model:
    def __init__(self, X, y, w):
        self.mean = X.mean(0)
        self.scale = X.std(0) + 1e-6
        self.poly = PolynomialFeatures(DEGREE, include_bias=False)
        Z = self.poly.fit_transform(np.clip((X - self.mean) / self.scale, -CLIP, CLIP))
        self.lr = LogisticRegression(C=1.0, max_iter=5000)
        self.lr.fit(Z, y, sample_weight=w)

    def proba(self, X):
        Z = self.poly.transform(np.clip((np.atleast_2d(X) - self.mean) / self.scale, -CLIP, CLIP))
        p = np.zeros((Z.shape[0], len(COLOURS)))
        p[:, self.lr.classes_] = self.lr.predict_proba(Z)
        return p

    def temperature(self, X, y, w, groups, photo):
        """The softening that makes held-out chances honest: fitted on the
        whole photos' rings, each fold's values left out of the fit."""
        from sklearn.model_selection import GroupKFold
        logits, truth = [], []
        for train, test in GroupKFold(5).split(X, y, groups):
            m = Model(X[train], y[train], w[train])
            Z = m.poly.transform(np.clip((X[test] - m.mean) / m.scale, -CLIP, CLIP))
            full = np.full((len(test), len(COLOURS)), -30.0)
            full[:, m.lr.classes_] = m.lr.decision_function(Z)
            keep = photo[test]
            logits.append(full[keep])
            truth.append(y[test][keep])
        logits, truth = np.concatenate(logits), np.concatenate(truth)
        best = (None, 1.0)
        for t in np.arange(0.3, 3.01, 0.05):
            z = logits / t
            z -= z.max(1, keepdims=True)
            loss = -(z[np.arange(len(truth)), truth] - np.log(np.exp(z).sum(1))).mean()
            if best[0] is None or loss < best[0]:
                best = (loss, t)
        self.temp = best[1]
        return best[1]

    def text(self):
        lines = ["# ring colours: multinomial logistic model, made by scripts/fit-photo.py",
                 "mean " + " ".join("%.6g" % v for v in self.mean),
                 "scale " + " ".join("%.6g" % v for v in self.scale),
                 "degree %d" % DEGREE,
                 "temperature %.2f" % getattr(self, "temp", 1.0)]
        coef = np.full((len(COLOURS), self.lr.coef_.shape[1]), 0.0)
        bias = np.full(len(COLOURS), -30.0)  # a colour never seen is never chosen
        coef[self.lr.classes_] = self.lr.coef_
        bias[self.lr.classes_] = self.lr.intercept_
        for c, name in enumerate(COLOURS):
            lines.append("colour %s %.6g " % (name, bias[c]) + " ".join("%.6g" % v for v in coef[c]))
        return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "photo-bench", "probe", "probe"))
    ap.add_argument("--exclude", default="", help="values in ohms to leave out, comma-separated")
    ap.add_argument("--also", default="", help="more sets to fit on: bodies, dome, valued (comma-separated)")
    ap.add_argument("--out", default=os.path.join(ROOT, "photo", "model", "colours.inc"))
    args = ap.parse_args()
    also = {v for v in args.also.split(",") if v}
    if also - {"bodies", "dome", "valued"}:
        sys.exit(f"fit-photo: --also takes bodies, dome and valued, not "
                 f"{', '.join(sorted(also - {'bodies', 'dome', 'valued'}))}")
    photos = os.path.normpath(args.photos)
    if not os.path.isdir(photos):
        sys.exit(f"fit-photo: the photos are not there ({photos}); nothing fitted")
    exclude = {Decimal(v).normalize() for v in args.exclude.split(",") if v}

    samples = []
    measured = []  # the samples of rings measured on a photo, seen again under other lamps at the end
    for part in ("train", "val"):
        d = os.path.join(photos, "crops", part)
        for name in sorted(os.listdir(os.path.join(d, "images"))):
            v = crop_value(name)
            if v is not None and v.normalize() in exclude:
                continue
            stem = os.path.splitext(name)[0]
            image = cv2.imread(os.path.join(d, "images", name))
            mask = cv2.imread(os.path.join(d, "masks", stem + ".png"), cv2.IMREAD_UNCHANGED)
            if image is None or mask is None or mask.shape[:2] != image.shape[:2]:
                continue
            for ring, body, colour in crop_rings(image, mask):
                measured.append(Sample(ring, body, COLOURS.index(colour), 1.0, str(v)))
                samples.append(measured[-1])
    samples += textbook_rings()
    model = Model(*arrays(samples))
    print(f"fit-photo: {len(samples)} rings from crops and textbook paints", file=sys.stderr)

    # whole photos: the rings the reader finds, matched to the labelled colours
    matched = Counter()

    def take(kind, seen, order, labels, value, weight):
        for i, c in zip(order, labels):
            # the softening is fitted on the kinds read in earnest
            measured.append(Sample(seen.rings[i].colour, seen.body, c, weight, value, kind in ("rig", "closeup")))
            samples.append(measured[-1])
        matched[kind] += 1

    def chances(seen):
        return model.proba([features(x.colour, seen.body) for x in seen.rings])

    def best_match(seen, labels):
        """The choice and direction of the rings found that fits these colours best, if any fits at all."""
        P = chances(seen)
        best = None
        for subset in itertools.combinations(range(len(seen.rings)), len(labels)):
            for order in (subset, subset[::-1]):
                s = sum(np.log(P[i, c] + 1e-9) for i, c in zip(order, labels))
                if best is None or s > best[0]:
                    best = (s, order)
        return None if best[0] / len(labels) < np.log(0.02) else best[1]

    for kind in ("rig", "closeup"):
        d = os.path.join(photos, kind)
        rows = [r for r in tsv.read(os.path.join(d, "labels.tsv"))
                if Decimal(r["ohms"]).normalize() not in exclude]
        found = probe.see(args.probe, [os.path.join(d, r["file"]) for r in rows])
        for r in rows:
            if r["file"] not in found:
                continue
            seen = found[r["file"]]
            count = int(r["rings"])
            want = rings_for(r["ohms"], count, r.get("tolerance_pct", "5"))
            if want is None or len(seen.rings) < count or len(seen.rings) > 8:
                continue
            labels = [COLOURS.index(c) for c in want]
            order = best_match(seen, labels)
            if order is not None:
                take(kind, seen, order, labels, str(Decimal(r["ohms"]).normalize()), 5.0)

    for x in labelled_set(photos, "bodies", "colours", exclude, args.probe) if "bodies" in also else []:
        if len(x.labels) <= len(x.seen.rings) <= 8 and (order := best_match(x.seen, x.labels)) is not None:
            take("bodies", x.seen, order, x.labels, x.value, 3.0)

    for x in labelled_set(photos, "dome", "first_three", exclude, args.probe) if "dome" in also else []:
        n = len(x.seen.rings)
        if not 4 <= n <= 5:
            continue  # a ring missed or one too many: which three are labelled is unknown
        P = chances(x.seen)
        tolerance = P[:, COLOURS.index("gold")] + P[:, COLOURS.index("silver")]
        if max(tolerance[0], tolerance[-1]) <= 0.5 or abs(tolerance[0] - tolerance[-1]) <= 0.3:
            continue  # no end is plainly the tolerance ring: which is first is unknown
        order = (n - 1, n - 2, n - 3) if tolerance[0] > tolerance[-1] else (0, 1, 2)
        take("dome", x.seen, order, x.labels, x.value, 2.0)

    if "valued" in also:
        for seen, value, _ in valued.seen(lambda paths: probe.see(args.probe, paths), photos, exclude):
            if seen.rings and (found := valued.match(chances(seen), value)) is not None:
                take("valued", seen, *found, value, 2.0)

    samples += [under_cast(m, cast) for m in measured for cast in CASTS]
    X, y, w = arrays(samples)
    model = Model(X, y, w)
    t = model.temperature(X, y, w, np.array([s.group for s in samples]), np.array([s.photo for s in samples]))
    print(f"fit-photo: {len(X)} rings in all, whole photos matched: "
          f"{', '.join(f'{k} {n}' for k, n in matched.items())}; temperature {t:.2f}", file=sys.stderr)

    text = model.text()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w") as f:
        if args.out.endswith(".inc"):
            f.write("// Made by scripts/fit-photo.py from the labelled photos; do not edit.\n")
            f.write('constexpr char builtinColours[] = R"(' + text + ')";\n')
        else:
            f.write(text)


if __name__ == "__main__":
    main()
