"""valued/'s parts for fitting: photos from a distance, each labelled with its value and its parts'
boxes, but not with the ring count or the tolerance. Each part is cut as the reader cuts a part it
detects, and the rings that carry the value are matched to a run of adjacent rings found."""
import math
import os
import tempfile
from decimal import Decimal

from . import boxes, tsv
from .rings import COLOURS, rings_for

# A match whose rings look less like the value's colours than this, on average, is no match (as the
# whole photos' matches in fit-photo.py and fit-segmenter.py)
LEAST_MATCH = math.log(0.02)
# A small part's leads and shadow give rings of their own: a part is taken only where the rings found
# are at most this many more than the value's
MOST_EXTRA_RINGS = 2


def cut(photos, exclude, folder):
    """(path of the cut, value) of each valued/ part whose value is not excluded, cut into folder."""
    d = os.path.join(photos, "valued")
    if not os.path.isfile(os.path.join(d, "labels.tsv")):
        return []
    rows = [r for r in tsv.read(os.path.join(d, "labels.tsv")) if Decimal(r["ohms"]).normalize() not in exclude]
    return [(path, str(Decimal(row["ohms"]).normalize())) for path, (row, _) in boxes.cut_parts(d, rows, folder).items()]


def seen(see, photos, exclude):
    """(what see gives for the cut, value, the cut's pixels) of each part whose body the reader finds:
    see(paths) is probe.see or probe.strips, giving {file name: ...}."""
    import cv2
    with tempfile.TemporaryDirectory() as folder:
        parts = cut(photos, exclude, folder)
        found = see([p for p, _ in parts])
        return [(found[os.path.basename(p)], v, cv2.imread(p)) for p, v in parts if os.path.basename(p) in found]


def value_rings(ohms):
    """The colours (indices) that carry this value on a 4-ring part and on a 5-ring one."""
    out = []
    for count, tolerance in ((4, "5"), (5, "1")):
        rings = rings_for(ohms, count, tolerance)
        if rings is not None:
            out.append([COLOURS.index(c) for c in rings[:-1]])
    return out


def match(chances, ohms):
    """(ring indices in order, colours) of the run of adjacent rings found that looks most like the
    rings carrying this value, either way round; None if none looks like them. chances: one row per
    ring found, the colour table's chance of each paint."""
    best = None
    for labels in value_rings(ohms):
        n = len(labels)
        if not n <= len(chances) <= n + MOST_EXTRA_RINGS:
            continue
        for start in range(len(chances) - n + 1):
            run = list(range(start, start + n))
            for order in (run, run[::-1]):
                score = sum(math.log(chances[i][c] + 1e-9) for i, c in zip(order, labels)) / n
                if best is None or score > best[0]:
                    best = (score, order, labels)
    return None if best is None or best[0] < LEAST_MATCH else best[1:]
