"""The reader's calibration: the chance that its likeliest value is right, from that value's weight
and whether the two witnesses agreed, fitted on readings of photos whose values the colour table
and segmenter were not fitted on (records with kind, weight, agreed and right, as readings.Reading).

The chance is a logistic function of the weight's log-odds and that agreement (two numbers and a
constant: few enough for a hundred or so readings), written as a monotone table the reader
interpolates, one row for each kind of agreement.

The threshold is then chosen by a rule: the smallest of 0.90 and 0.95 at which, among the readings
it is chosen on, no kind of photo has more than 2 % of its photos read confidently wrong (a reading
at or above the threshold whose value is not the label's). The margin below the 3 % aimed at is for
the photos it was not chosen on. It is never below 0.90: with a hundred or so readings a lower one
can look safe by chance (one fold's came out at 0.30), and photos unlike any fitted on, under a dome
light, were then read confidently wrong.
"""
import math

import numpy as np

WEIGHTS = [0.0, 0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75,
           0.8, 0.85, 0.9, 0.93, 0.95, 0.97, 0.98, 0.99, 0.995, 1.0]
THRESHOLDS = [0.90, 0.95]
WRONG_SHARE = 0.02


def logit(w):
    w = min(max(w, 1e-4), 1 - 1e-4)
    return math.log(w / (1 - w))


def fit(readings):
    """The table for each agreement: [(weight, chance)]."""
    from sklearn.linear_model import LogisticRegression
    x = np.array([[logit(r.weight), float(r.agreed)] for r in readings])
    y = np.array([1 if r.right else 0 for r in readings])
    if y.min() == y.max():  # all right or all wrong: nothing to fit a slope on
        share = (y.sum() + 1) / (len(y) + 2)
        return {a: [(w, share) for w in (0.0, 1.0)] for a in (0, 1)}
    model = LogisticRegression(C=1.0).fit(x, y)
    b, g = model.coef_[0]
    c = model.intercept_[0]
    b = max(b, 0.0)  # a heavier weight never makes a value less likely
    tables = {}
    for a in (0, 1):
        chances = [1 / (1 + math.exp(-(c + b * logit(w) + g * a))) for w in WEIGHTS]
        chances = list(np.maximum.accumulate(chances))
        tables[a] = [(w, round(p, 4)) for w, p in zip(WEIGHTS, chances)]
        for i in range(1, len(tables[a])):  # rounding must not make it fall
            tables[a][i] = (tables[a][i][0], max(tables[a][i][1], tables[a][i - 1][1]))
    return tables


def apply(tables, weight, agreed):
    t = tables[1 if agreed else 0]
    return float(np.interp(weight, [w for w, _ in t], [p for _, p in t]))


def choose_threshold(readings, tables):
    """The rule above."""
    for t in THRESHOLDS:
        worst = 0.0
        for kind in sorted({r.kind for r in readings}):
            mine = [r for r in readings if r.kind == kind]
            wrong = sum(1 for r in mine if apply(tables, r.weight, r.agreed) >= t and not r.right)
            worst = max(worst, wrong / len(mine))
        if worst <= WRONG_SHARE:
            return t
    return THRESHOLDS[-1]


def text(tables, threshold, script="scripts/fit-calibration.py"):
    lines = [f"# the likeliest value's weight -> the chance that it is right, made by {script}",
             f"threshold {threshold:.2f}"]
    for a, name in ((0, "apart"), (1, "agreed")):
        lines.append(name + " " + " ".join(f"{w:g} {p:.4f}" for w, p in tables[a]))
    return "\n".join(lines) + "\n"


def write(path, tables, threshold, name="builtinCalibrationText", made_by="scripts/fit-calibration.py from the benchmark's readings"):
    """As text, or for a name ending .inc as the C++ text the reader builds in, as the string `name`."""
    body = text(tables, threshold, made_by.split(" ")[0])
    if path.endswith(".inc"):
        body = (f"// Made by {made_by}; do not edit.\n"
                f'constexpr char {name}[] = R"({body})";\n')
    with open(path, "w") as out:
        out.write(body)
