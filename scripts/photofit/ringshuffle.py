"""A strip's rings trading places: the network then meets each paint in every place of a desk photo,
in that photo's own light, though the photos show each value's few sequences only."""
import math

import numpy as np

from photofit import ringstrip
from photofit.rings import COLOURS

GOLD_SILVER = {COLOURS.index("gold"), COLOURS.index("silver")}


def shuffled(strip, rings, along, turn, stretch, rng):
    """The strip with its digit rings (all but gold and silver) traded among themselves, each
    ring's columns moved whole: (strip, the new sequence in strip order), or None."""
    scale = stretch * math.cos(math.radians(turn))
    xs = [((at - along) / scale + 0.5) * ringstrip.WIDTH - 0.5 for at, _ in rings]
    gaps = np.diff(xs)
    if len(xs) < 2 or gaps.min() < 4:
        return None
    half = max(2, int(0.45 * gaps.min()))
    centres = [int(round(x)) for x in xs]
    if min(centres) - half < 0 or max(centres) + half >= ringstrip.WIDTH:
        return None
    movable = [i for i, (_, c) in enumerate(rings) if c not in GOLD_SILVER]
    if len(movable) < 2:
        return None
    order = list(rng.permutation(movable))
    out = strip.astype(np.float32)
    # a moved ring fades into the body it lands on over its window's outer
    # columns, so that no seam marks where it came from
    d = np.arange(-half, half + 1)
    fade = np.clip((half + 1 - np.abs(d)) / 3, 0, 1)[None, :, None].astype(np.float32)
    seq = [c for _, c in rings]
    for to, frm in zip(movable, order):
        a, b = centres[to], centres[frm]
        out[:, a - half:a + half + 1] = fade * strip[:, b - half:b + half + 1] + (1 - fade) * strip[:, a - half:a + half + 1]
        seq[to] = rings[frm][1]
    return out.round().astype(np.uint8), seq
