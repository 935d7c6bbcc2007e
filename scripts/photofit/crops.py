"""crops/: ring bodies cut from macro photos, with a ring mask each (0 background, 1-12 a ring's
colour). Needs python3-opencv and python3-numpy."""
import os

import cv2
import numpy as np


def _named(folder):
    """(split, name, image) of every crop that reads, train/ then val/."""
    for split in ("train", "val"):
        d = os.path.join(folder, split, "images")
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            image = cv2.imread(os.path.join(d, name))
            if image is not None:
                yield split, name, image


def images(folder):
    """Every crop at least 8 px on a side, as it is."""
    return [image for _, _, image in _named(folder) if min(image.shape[:2]) >= 8]


def shrink(image, side):
    h, w = image.shape[:2]
    if max(h, w) <= side:
        return image
    s = side / max(h, w)
    return cv2.resize(image, (max(1, round(w * s)), max(1, round(h * s))), interpolation=cv2.INTER_AREA)


def bodies(folder, side=400):
    """The crops that lie along x (turned a quarter if they stand), at most `side` long, each with its
    body's box (x0 y0 x1 y1) as its painted rings give it: the rings stop short of the body's ends."""
    out = []
    for split, name, image in _named(folder):
        mask = cv2.imread(os.path.join(folder, split, "masks", name.rsplit(".", 1)[0] + ".png"), 0)
        if mask is None or mask.shape != image.shape[:2]:
            continue
        ys, xs = np.nonzero(mask)
        if len(xs) < 20:
            continue
        x0, x1, y0, y1 = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1
        if y1 - y0 > x1 - x0:
            image, mask = np.rot90(image).copy(), np.rot90(mask).copy()
            ys, xs = np.nonzero(mask)
            x0, x1, y0, y1 = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1
        length, across = x1 - x0, y1 - y0
        if length < 1.6 * across:
            continue
        x0, x1 = x0 - 0.18 * length, x1 + 0.18 * length
        y0, y1 = y0 - 0.05 * across, y1 + 0.05 * across
        h, w = image.shape[:2]
        if x0 < 0 or x1 > w or y0 < 0 or y1 > h:
            continue
        out.append((shrink(image, side), np.array([x0, y0, x1, y1]) * min(1.0, side / max(h, w))))
    return out
