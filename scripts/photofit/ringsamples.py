"""Every labelled part the ring reader is fitted and measured on, from every set that names its rings
or its value: each a patch of its photo round the part, where the strip lies in it, and the ring
sequences it may carry (both ways round; for valued/, each form that gives its value)."""
import hashlib
import math
import os
import tempfile
from dataclasses import dataclass, field
from decimal import Decimal

import numpy as np

from . import boxes, probe, tsv
from .ringstrip import chord, shrunk
from .rings import COLOURS, MASK, crop_value, rings_for, value_of_rings

FOLDS = 5
# the strip runs this much past the part's box along the axis, so that its ends show
LENGTHEN = 1.15
# a patch is kept at most this many pixels per strip length: finer detail the strip never samples
PATCH_LENGTH = 288
# the reader's axis and its older witnesses' likeliest value, as the reader tells the ring reader of them
OLDER_WITNESSES = dict(os.environ, RINGCODE_PHOTO_ANSWERING="older-witnesses")


def value_fold(ohms):
    """The fold of a value: values, not photos, are dealt, since the hidden photos are of other values.
    Fold 0 is measured on only, fold 1 chooses, folds 2-4 are fitted on."""
    key = format(Decimal(ohms).normalize(), "f")
    return int(hashlib.md5(key.encode()).hexdigest(), 16) % FOLDS


@dataclass
class Sample:
    source: str
    name: str
    patch: np.ndarray  # BGR
    cx: float  # the strip in the patch's pixels
    cy: float
    angle: float
    length: float
    sequences: list  # candidate ring sequences, colour indices, first ring first
    ohms: str = ""
    folds: set = field(default_factory=set)
    # where rings are known to lie: (from, to, colour) along the axis from the strip's centre, in
    # strip lengths, first end first (crops/ only)
    rings_along: list = None
    # crops/: each pixel's paint (photofit.rings.MASK's codes, 0 none), cut as the patch is
    mask: np.ndarray = None
    # the part's box across and down, in strip lengths (valued/ only: the reader then tries its
    # diagonals as axes too)
    box: tuple = None
    # the likeliest value of the reader's witnesses that weigh ring by ring ('' for none or not read)
    witnessed: str = ""


def both_ways(seqs):
    out = []
    for s in seqs:
        for t in (list(s), list(s)[::-1]):
            if t not in out:
                out.append(t)
    return out


def indices(colours):
    return [COLOURS.index(c) for c in colours]


def patch_of(image, cx, cy, angle, length, name, source, sequences, ohms, folds, mask=None):
    """The sample: the photo cut round the strip (with room to jitter it) and made smaller when finer
    than the strip needs; its ring mask, if any, cut alike."""
    import cv2
    r = int(math.ceil(length * 0.75)) + 4
    h, w = image.shape[:2]
    x0, y0 = max(0, int(cx) - r), max(0, int(cy) - r)
    x1, y1 = min(w, int(cx) + r + 1), min(h, int(cy) + r + 1)
    if x1 - x0 < 4 or y1 - y0 < 4:
        return None
    p = image[y0:y1, x0:x1]
    m = None if mask is None else mask[y0:y1, x0:x1]
    cx, cy = cx - x0, cy - y0
    if length > PATCH_LENGTH:
        p, cx, cy, length = shrunk(p, cx, cy, length, PATCH_LENGTH / length)
        if m is not None:
            m = cv2.resize(m, (p.shape[1], p.shape[0]), interpolation=cv2.INTER_NEAREST)
    s = Sample(source, name, np.ascontiguousarray(p), cx, cy, angle, length, sequences, ohms, folds)
    s.mask = None if m is None else np.ascontiguousarray(m)
    return s


def upright_box(cx, cy, length, width, angle):
    t = math.radians(angle)
    return (abs(length * math.cos(t)) + abs(width * math.sin(t)), abs(length * math.sin(t)) + abs(width * math.cos(t)))


def valued(photos, probe_path):
    """valued/'s parts: the labelled box, the axis as the reader finds it in the part's region."""
    import cv2
    d = os.path.join(photos, "valued")
    rows = tsv.read(os.path.join(d, "labels.tsv"))
    out = []
    with tempfile.TemporaryDirectory() as folder:
        cuts = boxes.cut_parts(d, rows, folder)
        paths = list(cuts)
        reads = {r.file: r for r in probe.read(probe_path, paths, env=OLDER_WITNESSES)}
        for path, (row, i) in cuts.items():
            r = reads.get(os.path.basename(path))
            if r is None or r.body[2] <= 0:
                continue
            image = cv2.imread(os.path.join(d, row["file"]))
            h, w = image.shape[:2]
            box = boxes.parse(row["boxes"])[i]
            angle = r.body[4]
            bw, bh = box[2] * w, box[3] * h
            length = chord(bw, bh, angle) * LENGTHEN
            ohms = row["ohms"]
            seqs = [s for s in (rings_for(ohms, 4, "5"), rings_for(ohms, 5, "1")) if s]
            s = patch_of(image, box[0] * w - 0.5, box[1] * h - 0.5, angle, length, row["file"], "valued",
                         both_ways(indices(c) for c in seqs), ohms, {value_fold(ohms)})
            if s:
                s.witnessed = r.value
                s.box = (bw / length, bh / length)
                out.append(s)
    return out


def whole(photos, folder_name, probe_path):
    """rig/ and closeup/: the body as the reader finds it in the whole photo."""
    import cv2
    d = os.path.join(photos, folder_name)
    rows = tsv.read(os.path.join(d, "labels.tsv"))
    paths = [os.path.join(d, r["file"]) for r in rows]
    reads = {os.path.basename(r.file): r for r in probe.read(probe_path, paths, env=OLDER_WITNESSES)}
    out = []
    for row in rows:
        r = reads.get(row["file"])
        if r is None or r.body[2] <= 0:
            continue
        count = int(row["rings"])
        tolerance = row.get("tolerance_pct") or "5"
        rings = rings_for(row["ohms"], count, tolerance)
        if not rings:
            continue
        cx, cy, length, width, angle = r.body
        length = chord(*upright_box(cx, cy, length, width, angle), angle) * LENGTHEN
        image = cv2.imread(os.path.join(d, row["file"]))
        s = patch_of(image, cx, cy, angle, length, row["file"], folder_name, both_ways([indices(rings)]), row["ohms"],
                     {value_fold(row["ohms"])})
        if s:
            s.witnessed = r.value
            out.append(s)
    return out


def mask_rings(mask):
    """The rings of a crop's mask along its axis, in order, and the axis: (classes, centre, angle,
    extent along the axis of the painted pixels), or None."""
    ys, xs = np.nonzero(mask)
    if len(xs) < 20:
        return None
    pts = np.stack([xs, ys], 1).astype(np.float64)
    centre = pts.mean(0)
    cov = np.cov((pts - centre).T)
    vals, vecs = np.linalg.eigh(cov)
    axis = vecs[:, 1]
    proj = (pts - centre) @ axis
    labels = mask[ys, xs]
    rings = []
    for code in np.unique(labels):
        if code not in MASK:
            continue
        p = np.sort(proj[labels == code])
        if len(p) < max(8, len(xs) * 0.01):
            continue
        # a paint used twice is two runs with a gap between
        gaps = np.nonzero(np.diff(p) > 3)[0]
        for part in np.split(p, gaps + 1):
            if len(part) >= max(8, len(xs) * 0.01):
                rings.append((float(part.mean()), COLOURS.index(MASK[int(code)]), float(np.percentile(part, 5)),
                              float(np.percentile(part, 95))))
    rings.sort()
    angle = math.degrees(math.atan2(axis[1], axis[0]))
    return [r[1] for r in rings], centre, angle, (float(proj.min()), float(proj.max())), [r[2:] + (r[1],) for r in rings]


def crops(photos):
    import cv2
    out = []
    for split in ("train", "val"):
        d = os.path.join(photos, "crops", split)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(os.path.join(d, "images"))):
            stem = os.path.splitext(name)[0]
            mask = cv2.imread(os.path.join(d, "masks", stem + ".png"), cv2.IMREAD_GRAYSCALE)
            image = cv2.imread(os.path.join(d, "images", name))
            if mask is None or image is None or mask.shape != image.shape[:2]:
                continue
            found = mask_rings(mask)
            if not found or not 3 <= len(found[0]) <= 6:
                continue
            seq, centre, angle, (lo, hi), extents = found
            span = hi - lo
            # the end caps beyond the outer rings: about a fifth of the painted stretch each
            mid = (lo + hi) / 2
            t = math.radians(angle)
            cx, cy = centre[0] + mid * math.cos(t), centre[1] + mid * math.sin(t)
            length = span * 1.4 * LENGTHEN
            ohms = crop_value(name)
            values = {v for v in (value_of_rings([COLOURS[c] for c in seq]),
                                  value_of_rings([COLOURS[c] for c in seq[::-1]])) if v is not None}
            if ohms is not None:
                values.add(ohms)
            folds = {value_fold(v) for v in values}
            s = patch_of(image, cx, cy, angle, length, name, "crops", both_ways([seq]), str(ohms or ""), folds, mask)
            if s:
                s.rings_along = [((a - mid) / length, (b - mid) / length, c) for a, b, c in extents]
                out.append(s)
    return out


def bodies(photos):
    import cv2
    d = os.path.join(photos, "bodies")
    out = []
    for row in tsv.read(os.path.join(d, "labels.tsv")):
        image = cv2.imread(os.path.join(d, row["file"]))
        if image is None:
            continue
        colours = [{"grey": "gray", "purple": "violet"}.get(c, c) for c in row["colours"].split()]
        if any(c not in COLOURS for c in colours):
            continue
        seq = indices(colours)
        values = {v for v in (value_of_rings(colours), value_of_rings(colours[::-1])) if v is not None}
        h, w = image.shape[:2]
        s = patch_of(image, (w - 1) / 2, (h - 1) / 2, 0.0, w * LENGTHEN, row["file"], "bodies", both_ways([seq]),
                     "", {value_fold(v) for v in values})
        if s:
            out.append(s)
    return out


def everything(photos, probe_path):
    return valued(photos, probe_path) + whole(photos, "rig", probe_path) + whole(photos, "closeup", probe_path) + \
        crops(photos) + bodies(photos)
