"""The ring reader's answer made a value, as photo/ringreader.cpp does: the likeliest ring sequences
of its chances (a prefix beam search), each read either way where it makes a part, weighed by what
real parts look like, summed by value."""
from collections import defaultdict

import numpy as np

from .rings import COLOURS, value_of_rings

BEAM = 12

E24 = [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91]
E12 = E24[::2]
E96 = [round(10 ** (i / 96) * 100) for i in range(96)]


def _significand(v, digits):
    _, ds, _ = v.normalize().as_tuple()
    ds = list(ds)
    if len(ds) > digits:
        return None
    return int("".join(map(str, ds + [0] * (digits - len(ds)))))


def series_weight(count, value):
    if count == 4:
        s = _significand(value, 2)
        return 1.0 if s in E12 else 0.6 if s in E24 else 0.03
    s2, s3 = _significand(value, 2), _significand(value, 3)
    return 1.0 if s2 in E24 or s3 in E96 else 0.05


TOL4 = {"gold": 0.85, "silver": 0.04, "brown": 0.01, "red": 0.01}
TOL5 = {"brown": 0.55, "red": 0.15, "gold": 0.1, "green": 0.04, "blue": 0.04, "silver": 0.01, "violet": 0.01,
        "gray": 0.01}
MULT = {"violet": 0.02, "gray": 0.02, "white": 0.02, "silver": 0.1}


def part_weight(colours):
    n = len(colours)
    w = (TOL4 if n == 4 else TOL5).get(colours[-1], 0.003) * MULT.get(colours[-2], 1.0)
    w *= series_weight(n, value_of_rings(colours))
    if colours[0] == "black":
        w *= 0.01
    return w


def beam(logp, width=BEAM):
    """The likeliest label sequences of a CTC answer (classes x frames, log chances, 0 none):
    [(sequence of paint indices, chance)]."""
    p = np.exp(logp.T)  # frames x classes
    beams = {(): (1.0, 0.0)}  # prefix -> (ends in none, ends in its last label)
    for t in range(p.shape[0]):
        nxt = defaultdict(lambda: [0.0, 0.0])
        for prefix, (pb, pn) in beams.items():
            nxt[prefix][0] += (pb + pn) * p[t, 0]
            if prefix:
                nxt[prefix][1] += pn * p[t, prefix[-1] + 1]
            for c in range(1, p.shape[1]):
                q = p[t, c]
                if q < 1e-4:
                    continue
                new = prefix + (c - 1,)
                if prefix and prefix[-1] == c - 1:
                    nxt[new][1] += pb * q
                else:
                    nxt[new][1] += (pb + pn) * q
        beams = dict(sorted(((k, tuple(v)) for k, v in nxt.items()), key=lambda kv: -sum(kv[1]))[:width])
    return [(list(k), sum(v)) for k, v in beams.items()]


def values(logp):
    """{value: (weight, rings)} and the share of the sequences' chance that makes any part."""
    out = {}
    made, total = 0.0, 0.0
    for seq, chance in beam(logp):
        total += chance
        any_part = False
        for s in (seq, seq[::-1]):
            if len(s) not in (4, 5):
                continue
            colours = [COLOURS[c] for c in s]
            v = value_of_rings(colours)
            if v is None:
                continue
            any_part = True
            w = chance * part_weight(colours)
            old = out.get(v, (0.0, None, 0.0))
            out[v] = (old[0] + w, colours if w > old[2] else old[1], max(w, old[2]))
        if any_part:
            made += chance
    return {v: (w, r) for v, (w, r, _) in out.items()}, (made / total if total else 0.0)


def judged(logp):
    """(likeliest value or None, its rings, raw confidence: its share of the weight times the share
    of the chance that makes a part)."""
    vals, made = values(logp)
    if not vals:
        return None, None, 0.0
    total = sum(w for w, _ in vals.values())
    v, (w, rings) = max(vals.items(), key=lambda kv: kv[1][0])
    return v, rings, w / total * made
