#!/usr/bin/python3
"""Trains the photo reader's ring segmenter from the labelled crops.

    scripts/fit-segmenter.py [--photos DIR] [--probe PROBE] [--exclude OHMS,...] [--also valued]
                             [--epochs N] [--out FILE.onnx | FILE.inc]

The segmenter looks at the body upright, as the reader's own body finder cuts
it out (the probe program's `strip`), scaled to HEIGHT x WIDTH, and says for
each column along the axis whether it is bare body or a ring, and of which
colour: 13 classes, 0 the body, then the paints in the colour code's order.
Columns are labelled from crops/ masks warped the same way. Each crop is seen
again and again, its cut jittered (angle, ends, width) and its light changed
(white balance, brightness, blur), either way round.

With --also valued, valued/'s parts too: each cut as the reader cuts a part
it detects, its columns labelled through its value (scripts/photofit/valued.py).

Values in --exclude are left out (the benchmark's folds): by the value in a
crop's name, and for crops without one by the value its rings read either way.
Written as ONNX, or for a name ending .inc as the C++ text the reader builds
in (photo/model/segmenter.inc). Needs python3-torch (CPU), python3-onnx and
python3-opencv; the result is the same on every run (fixed seeds, one thread).
"""
import argparse
import itertools
import os
import sys
import time
from dataclasses import dataclass
from decimal import Decimal

import numpy as np

try:
    import cv2
    import torch
    from torch import nn
except ImportError as e:  # Debian: python3-opencv python3-torch
    sys.exit(f"fit-segmenter: {e}; install python3-opencv and python3-torch")

from photofit import onnx_file, probe, tsv, valued  # noqa: E402 (beside this script)
from photofit.paints import BODIES, LIGHTS, PAINTS  # noqa: E402
from photofit.rings import COLOURS, MASK, crop_value, rings_for, values_either_way  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HEIGHT, WIDTH = 32, 192  # the reader scales every body to this (photo/segmenter.cpp)
CLASSES = 13
IGNORE = -100  # a column the loss leaves out


# crops/ mask code -> class: 0 body, 1 + the paint's place in the colour code
MASK_CLASS = np.zeros(256, np.int64)
for code, name in MASK.items():
    MASK_CLASS[code] = 1 + COLOURS.index(name)


@dataclass
class Sample:
    """A photo, the cut of its body (strip to photo, 2x3) and how its columns are labelled: a
    crop's mask classes, cut as the strip is (and jittered with it), or a whole photo's labels
    made for the reader's own cut's columns."""
    image: object
    to_photo: object
    width: int
    height: int
    classes: object = None
    columns: object = None


def column_labels(mask_strip):
    """A class per column: the ring that covers most of the middle rows, if it covers a third of them."""
    h = mask_strip.shape[0]
    mid = mask_strip[int(h * 0.28):max(int(h * 0.28) + 1, int(h * 0.72))]
    counts = (mid[None, :, :] == np.arange(CLASSES)[:, None, None]).sum(1)
    counts[0] = 0
    top = counts.argmax(0)
    return np.where(counts[top, np.arange(len(top))] * 3 >= mid.shape[0], top, 0)


def runs(labels):
    """The rings along a column labelling: (class, begin, end), short specks dropped."""
    out, x = [], 0
    while x < len(labels):
        c, b = labels[x], x
        while x < len(labels) and labels[x] == c:
            x += 1
        if c and x - b >= 2:
            out.append((int(c), b, x))
    return out


def photo_labels(rings, want, width):
    """Column labels for a whole photo from its value: the rings the reader found, matched to the
    colours the value calls for in whichever choice and direction the colour table likes best;
    the rings left over are not labelled (ignored), since the match says nothing of them."""
    count = len(want)
    if len(rings) < count or len(rings) > 8:
        return None
    best = None
    for subset in itertools.combinations(range(len(rings)), count):
        for order in (subset, subset[::-1]):
            score = sum(np.log(rings[i].chances[c] + 1e-9) for i, c in zip(order, want))
            if best is None or score > best[0]:
                best = (score, order)
    if best[0] / count < np.log(0.02):
        return None  # the rings found do not look like these colours at all
    return matched_columns(rings, best[1], want, width)


def matched_columns(rings, order, colours, width):
    """Column labels: the rings found at order are these colours, the other rings are not labelled
    (ignored), since the match says nothing of them, and the rest is body."""
    labels = np.zeros(width, np.int64)
    for ring in rings:
        labels[ring.begin:ring.end] = IGNORE
    for i, c in zip(order, colours):
        labels[rings[i].begin:rings[i].end] = 1 + c
    return labels


def mask_cut(classes):
    """A cut like the finder's made from the rings in a mask: the axis across the rings, the
    length the rings take up widened to a body's, the width of the longest ring."""
    count, comp, stats, _ = cv2.connectedComponentsWithStats((classes > 0).astype(np.uint8))
    doubled, pixels = [], []
    for i in range(1, count):
        if stats[i, cv2.CC_STAT_AREA] < 20:
            continue
        ys, xs = np.nonzero(comp == i)
        pts = np.stack([xs, ys], 1).astype(np.float64)
        pixels.append(pts)
        cov = np.cov((pts - pts.mean(0)).T)
        evals, evecs = np.linalg.eigh(cov)
        along_ring = evecs[:, 1]
        a = np.arctan2(along_ring[1], along_ring[0]) + np.pi / 2  # the body's axis, across the ring
        doubled.append((np.cos(2 * a), np.sin(2 * a)))
    if len(doubled) < 3:
        return None
    c, s = np.mean(doubled, 0)
    a = np.arctan2(s, c) / 2
    u, v = np.array([np.cos(a), np.sin(a)]), np.array([-np.sin(a), np.cos(a)])
    pts = np.vstack(pixels)
    pu, pv = pts @ u, pts @ v
    u0, u1 = np.percentile(pu, [1, 99])
    v0, v1 = np.percentile(pv, [2, 98])
    w = max(16, int((u1 - u0) / 0.7))
    h = max(8, int(v1 - v0))
    centre = u * (u0 + u1) / 2 + v * (v0 + v1) / 2
    # strip (x, y) -> image: centre + (x - w/2) u + (y - h/2) v
    m = np.array([[u[0], v[0], 0.0], [u[1], v[1], 0.0]])
    m[:, 2] = centre - m[:, 0] * w / 2 - m[:, 1] * h / 2
    return m, w, h


def cut(image, m, size, flags):
    """The strip of `size` whose pixels lie where m (strip to image) puts them."""
    return cv2.warpAffine(image, m, size, flags=flags | cv2.WARP_INVERSE_MAP, borderMode=cv2.BORDER_REPLICATE)


def jittered(m, w, h, rng, along=True):
    """The cut moved a little, as the finder might have made it: turned, its ends and sides moved
    (its ends only when the labels are made after the move)."""
    a = np.deg2rad(rng.uniform(-6, 6) if along else rng.uniform(-2, 2))
    sx, sy = (rng.uniform(0.9, 1.12) if along else 1.0), rng.uniform(0.85, 1.15)
    tx, ty = (rng.uniform(-0.06, 0.06) * w if along else 0.0), rng.uniform(-0.08, 0.08) * h
    c, s = np.cos(a), np.sin(a)
    # strip (x, y) -> strip' about the centre, then m
    cx, cy = w / 2, h / 2
    j = np.array([[c * sx, -s * sy, 0], [s * sx, c * sy, 0], [0, 0, 1]])
    j[0, 2] = cx - j[0, 0] * cx - j[0, 1] * cy + tx
    j[1, 2] = cy - j[1, 0] * cx - j[1, 1] * cy + ty
    return (np.vstack([m, [0, 0, 1]]) @ j)[:2]


def relit(strip, rng):
    """The strip under another lamp: white balance, brightness, blur, noise."""
    x = strip.astype(np.float32) * rng.uniform(0.8, 1.2, 3) * rng.uniform(0.65, 1.3)
    if rng.random() < 0.3:
        k = int(rng.choice([3, 5]))
        x = cv2.GaussianBlur(x, (k, k), 0)
    x += rng.normal(0, rng.uniform(0, 4), x.shape)
    return np.clip(x, 0, 255)


def drawn(rng):
    """A body drawn upright with rings of any paints (the colour table script's textbook paints and
    bodies), shaded as a cylinder, sometimes with a glare streak, under some lamp: clean rings
    no photo here shows in every colour, so that the network does not guess at them."""
    h = int(rng.integers(24, 90))
    w = int(h * rng.uniform(2.5, 4.5))
    background = rng.integers(0, 256, 3)
    strip = np.empty((h, w, 3), np.float32)
    strip[:] = background
    body = np.array(BODIES[rng.integers(len(BODIES))], np.float32) + rng.normal(0, 12, 3)
    x0, x1 = int(w * rng.uniform(0.01, 0.06)), int(w * rng.uniform(0.94, 0.99))
    cap = int(w * rng.uniform(0.1, 0.2))
    waist = rng.uniform(0.75, 0.95)
    shape = np.zeros((h, w), np.uint8)
    cv2.rectangle(shape, (x0 + cap // 2, int(h * (1 - waist) / 2)), (x1 - cap // 2, int(h * (1 + waist) / 2)), 255, -1)
    for cx in (x0 + cap // 2, x1 - cap // 2):
        cv2.ellipse(shape, (cx, h // 2), (cap // 2, h // 2), 0, 0, 360, 255, -1)
    painted = np.empty_like(strip)
    painted[:] = body
    labels = np.zeros(w, np.int64)
    count = int(rng.choice([4, 5, 6, 3]))
    span = x1 - x0
    ring_w = span * rng.uniform(0.04, 0.1)
    at = x0 + cap + ring_w / 2 + span * rng.uniform(0.0, 0.06)
    step = span * rng.uniform(0.09, 0.15)
    for i in range(count):
        if i == count - 1:
            at += step * rng.uniform(0.5, 1.2)
        b, e = int(round(at - ring_w / 2)), int(round(at + ring_w / 2))
        if e > x1 - cap // 2:
            break
        colour = int(rng.integers(len(COLOURS)))
        paint = np.array(PAINTS[COLOURS[colour]], np.float32) + rng.normal(0, 10, 3)
        painted[:, b:e] = paint
        labels[b:e] = 1 + colour
        at += step
    across = np.clip((np.arange(h) - h / 2) / (h / 2), -1, 1)
    painted *= (rng.uniform(0.6, 0.8) + 0.33 * np.cos(across * np.pi / 2))[:, None, None]
    strip[shape > 0] = painted[shape > 0]
    if rng.random() < 0.3:
        streak = np.zeros((h, w), np.float32)
        y = int(h / 2 + h * rng.uniform(-0.25, 0.25))
        cv2.line(streak, (x0, y), (x1, y), 0.8, max(1, int(h * 0.1)))
        streak = cv2.GaussianBlur(streak, (0, 0), h * 0.03 + 0.5) * (shape > 0)
        strip = strip * (1 - streak[..., None]) + 250 * streak[..., None]
    light = np.array(LIGHTS[rng.integers(len(LIGHTS))], np.float32)
    return np.clip(strip * light, 0, 255).astype(np.uint8), labels


def to_input(strip):
    """What the network takes: the strip scaled to HEIGHT x WIDTH, BGR in [-0.5, 0.5], channels first."""
    x = cv2.resize(strip.astype(np.float32), (WIDTH, HEIGHT), interpolation=cv2.INTER_AREA)
    return (x / 255.0 - 0.5).transpose(2, 0, 1)


def to_targets(labels):
    """Column classes at the network's WIDTH: each output column takes its middle's label."""
    idx = ((np.arange(WIDTH) + 0.5) * len(labels) / WIDTH).astype(int)
    return labels[np.clip(idx, 0, len(labels) - 1)]


class Segmenter(nn.Module):
    """Rows folded into the column, then context along the axis (dilated), and the whole strip's
    colour as a gate, so that a ring is judged against its own body and light."""

    def __init__(self, c=24):
        super().__init__()

        def block(i, o, k=(3, 3), d=(1, 1)):
            pad = ((k[0] - 1) // 2 * d[0], (k[1] - 1) // 2 * d[1])
            return nn.Sequential(nn.Conv2d(i, o, k, padding=pad, dilation=d, bias=False), nn.BatchNorm2d(o), nn.ReLU())

        self.rows = nn.Sequential(
            block(3, 12), nn.MaxPool2d((2, 1)),  # 16 rows
            block(12, c), nn.MaxPool2d((2, 1)),  # 8
            block(c, c), nn.MaxPool2d((2, 1)),   # 4
            nn.Conv2d(c, c, (4, 1), bias=False), nn.BatchNorm2d(c), nn.ReLU())  # 1
        self.along = nn.ModuleList([block(c, c, k=(1, 3), d=(1, d)) for d in (1, 2, 4, 8, 16)])
        self.gate = nn.Sequential(nn.AdaptiveAvgPool2d(1), nn.Conv2d(c, c, 1), nn.Sigmoid())
        self.head = nn.Conv2d(2 * c, CLASSES, 1)

    def forward(self, x):
        x = self.rows(x)
        for layer in self.along:
            x = x + layer(x)
        g = self.gate(x)
        return self.head(torch.cat([x, x * g], 1))  # N x CLASSES x 1 x WIDTH


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "photo-bench", "probe", "probe"))
    ap.add_argument("--exclude", default="", help="values in ohms to leave out, comma-separated")
    ap.add_argument("--epochs", type=int, default=30)
    ap.add_argument("--also", default="", help="more sets to fit on: valued")
    ap.add_argument("--colours", help="the colour table to match whole photos' rings with (default: the built-in one)")
    ap.add_argument("--out", default=os.path.join(ROOT, "photo", "model", "segmenter.inc"))
    args = ap.parse_args()
    exclude = {Decimal(v).normalize() for v in args.exclude.split(",") if v}
    torch.manual_seed(19)
    torch.set_num_threads(1)
    rng = np.random.default_rng(19)

    crops = os.path.join(args.photos, "crops")
    files = sorted(os.path.join(crops, part, "images", f) for part in ("train", "val")
                   for f in os.listdir(os.path.join(crops, part, "images")))
    cuts = probe.strips(args.probe, files)
    samples, left_out, unfound, finder = [], 0, 0, 0
    for path in files:
        name = os.path.basename(path)
        image = cv2.imread(path)
        mask = cv2.imread(path.replace("/images/", "/masks/").rsplit(".", 1)[0] + ".png", cv2.IMREAD_GRAYSCALE)
        if image is None or mask is None:
            unfound += 1
            continue
        classes = MASK_CLASS[mask].astype(np.uint8)
        rings = mask_cut(classes)
        if rings is None:
            unfound += 1
            continue
        # the finder's own cut where it found the body, else one made from the rings
        m, w, h = rings
        found = runs(column_labels(cut(classes, m, (w, h), cv2.INTER_NEAREST)))
        if name in cuts:
            fm, fw, fh = cuts[name].to_photo, cuts[name].width, cuts[name].height
            by_finder = runs(column_labels(cut(classes, fm, (fw, fh), cv2.INTER_NEAREST)))
            if len(by_finder) >= len(found):
                m, w, h, found = fm, fw, fh, by_finder
        finder += (m is not rings[0])
        value = crop_value(name)
        values = {value.normalize()} if value is not None else values_either_way([COLOURS[c - 1] for c, _, _ in found])
        if values & exclude:
            left_out += 1
            continue
        samples.append(Sample(image, m, w, h, classes=classes))
    print(f"fit-segmenter: {len(samples)} crops ({finder} cut as the reader cuts them), {left_out} left out by value, "
          f"{unfound} with too few rings", file=sys.stderr)

    # whole photos, labelled through their values; each counts twice, as there are few
    matched = 0
    for kind in ("rig", "closeup"):
        d = os.path.join(args.photos, kind)
        rows = [r for r in tsv.read(os.path.join(d, "labels.tsv"))
                if Decimal(r["ohms"]).normalize() not in exclude]
        seen = probe.strips(args.probe, [os.path.join(d, r["file"]) for r in rows], args.colours)
        for r in rows:
            want = rings_for(r["ohms"], int(r["rings"]), r.get("tolerance_pct", "5"))
            if r["file"] not in seen or want is None:
                continue
            strip = seen[r["file"]]
            labels = photo_labels(strip.rings, [COLOURS.index(c) for c in want], strip.width)
            if labels is None:
                continue
            image = cv2.imread(os.path.join(d, r["file"]))
            samples += [Sample(image, strip.to_photo, strip.width, strip.height, columns=labels)] * 2
            matched += 1
    print(f"fit-segmenter: {matched} whole photos labelled through their values", file=sys.stderr)

    if "valued" in args.also.split(","):
        # a part's cut, labelled through its value where a run of its rings matches the value's colours
        taken = 0
        for strip, value, image in valued.seen(lambda paths: probe.strips(args.probe, paths, args.colours),
                                               args.photos, exclude):
            found = valued.match([r.chances for r in strip.rings], value) if strip.rings else None
            if found is None:
                continue
            labels = matched_columns(strip.rings, *found, strip.width)
            samples.append(Sample(image, strip.to_photo, strip.width, strip.height, columns=labels))
            taken += 1
        print(f"fit-segmenter: {taken} valued/ parts labelled through their values", file=sys.stderr)

    def example(sample, plain=False):
        if sample is None:
            strip, labels = drawn(rng)
            x, y = to_input(relit(strip, rng)), to_targets(labels)
            if rng.random() < 0.5:
                x, y = x[:, :, ::-1], y[::-1]
            return np.ascontiguousarray(x), np.ascontiguousarray(y)
        m, size = sample.to_photo, (sample.width, sample.height)
        if not plain:
            m = jittered(m, *size, rng, along=sample.columns is None)
        strip = cut(sample.image, m, size, cv2.INTER_LINEAR)
        if sample.columns is not None:
            labels = sample.columns
        else:
            labels = column_labels(cut(sample.classes, m, size, cv2.INTER_NEAREST))
        if not plain:
            strip = relit(strip, rng)
        x, y = to_input(strip), to_targets(labels)
        if not plain and rng.random() < 0.5:
            x, y = x[:, :, ::-1], y[::-1]
        if not plain and rng.random() < 0.5:
            x = x[:, ::-1, :]
        return np.ascontiguousarray(x), np.ascontiguousarray(y)

    net = Segmenter()
    opt = torch.optim.AdamW(net.parameters(), lr=3e-3, weight_decay=1e-4)
    steps = args.epochs * ((len(samples) + len(samples) // 3 + 31) // 32)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=3e-3, total_steps=steps)
    weights = torch.ones(CLASSES)
    weights[0] = 0.5
    loss_fn = nn.CrossEntropyLoss(weight=weights)
    started = time.perf_counter()
    for epoch in range(args.epochs):
        net.train()
        # the crops, and a third as many drawn bodies
        order = rng.permutation(len(samples) + len(samples) // 3)
        total = 0.0
        for i in range(0, len(order), 32):
            batch = [example(samples[j] if j < len(samples) else None) for j in order[i:i + 32]]
            x = torch.from_numpy(np.stack([b[0] for b in batch])).float()
            y = torch.from_numpy(np.stack([b[1] for b in batch]))
            out = net(x)[:, :, 0, :]
            loss = loss_fn(out, y)
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            total += loss.item() * len(batch)
        print(f"  epoch {epoch + 1}: loss {total / len(samples):.3f} ({time.perf_counter() - started:.0f} s)",
              file=sys.stderr)

    net.eval()
    with torch.no_grad():
        right = 0
        crops = [s for s in samples if s.columns is None]
        for s in crops:
            x, y = example(s, plain=True)
            pred = net(torch.from_numpy(x[None]).float())[0, :, 0, :].argmax(0).numpy()
            right += [c for c, _, _ in runs(pred)] == [c for c, _, _ in runs(y)]
        print(f"  ring sequences read exactly on the crops fitted on: {right} of {len(crops)}", file=sys.stderr)

    onnx_file.write(net, torch.zeros(1, 3, HEIGHT, WIDTH), "strip", "columns", args.out, "fit-segmenter.py",
                    "ring segmenter")
    return 0


if __name__ == "__main__":
    sys.exit(main())
