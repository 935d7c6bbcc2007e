#!/usr/bin/python3
"""Fits the photo reader's calibration from readings of photos whose values
the colour table and segmenter were not fitted on.

    scripts/fit-calibration.py --readings FILE.tsv [--out FILE]

FILE.tsv is what bench/photo/measure.py --save writes: for each development
photo read by its fold's tables, the likeliest value's weight as the two
witnesses give it, whether each witness alone found it likeliest, and
whether it was right. The chance that a value is right is fitted as a
logistic function of the weight's log-odds and that agreement (two numbers
and a constant: few enough for a hundred or so readings), and written as a
monotone table the reader interpolates, one row for each kind of agreement.

The threshold is then chosen by a rule: the smallest of 0.90 and 0.95 at
which, among the readings it is chosen on, no kind of photo has more than
2 % of its photos read confidently wrong (a reading at or above the
threshold whose value is not the label's). The margin below the 3 % aimed
at is for the photos it was not chosen on. It is never below 0.90: with a
hundred or so readings a lower one can look safe by chance (one fold's came
out at 0.30), and photos unlike any fitted on, under a dome light, were then
read confidently wrong.

Written as text (FILE) or, for a name ending .inc, as the C++ text the reader
builds in (photo/model/calibration.inc).
"""
import argparse
import math
import sys

import numpy as np

WEIGHTS = [0.0, 0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75,
           0.8, 0.85, 0.9, 0.93, 0.95, 0.97, 0.98, 0.99, 0.995, 1.0]
THRESHOLDS = [0.90, 0.95]
WRONG_SHARE = 0.02


def logit(w):
    w = min(max(w, 1e-4), 1 - 1e-4)
    return math.log(w / (1 - w))


def fit(rows):
    """rows: (weight, agreed, right). The table for each agreement: [(weight, chance)]."""
    from sklearn.linear_model import LogisticRegression
    x = np.array([[logit(w), float(a)] for w, a, _ in rows])
    y = np.array([1 if r else 0 for _, _, r in rows])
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
    """readings: (kind, weight, agreed, right); the rule in the docstring."""
    kinds = sorted({k for k, *_ in readings})
    for t in THRESHOLDS:
        worst = 0.0
        for kind in kinds:
            mine = [r for r in readings if r[0] == kind]
            wrong = sum(1 for _, w, a, right in mine if apply(tables, w, a) >= t and not right)
            worst = max(worst, wrong / len(mine))
        if worst <= WRONG_SHARE:
            return t
    return THRESHOLDS[-1]


def text(tables, threshold):
    lines = ["# the likeliest value's weight -> the chance that it is right, made by scripts/fit-calibration.py",
             f"threshold {threshold:.2f}"]
    for a, name in ((0, "apart"), (1, "agreed")):
        lines.append(name + " " + " ".join(f"{w:g} {p:.4f}" for w, p in tables[a]))
    return "\n".join(lines) + "\n"


def write(path, tables, threshold):
    body = text(tables, threshold)
    if path.endswith(".inc"):
        body = ("// Made by scripts/fit-calibration.py from the benchmark's readings; do not edit.\n"
                f'constexpr char builtinCalibrationText[] = R"({body})";\n')
    with open(path, "w") as out:
        out.write(body)


def read_readings(path):
    """measure.py --save: (kind, weight, agreed, right) of each photo given a likeliest value."""
    from decimal import Decimal
    out = []
    with open(path) as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(head, line.rstrip("\n").split("\t")))
            if r.get("value"):
                out.append((r["kind"], float(r["weight"]), r["agreed"] == "1",
                            Decimal(r["value"]) == Decimal(r["ohms"])))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--readings", required=True)
    ap.add_argument("--out", default="-")
    args = ap.parse_args()
    readings = read_readings(args.readings)
    if not readings:
        sys.exit("fit-calibration: no readings")
    tables = fit([(w, a, r) for _, w, a, r in readings])
    threshold = choose_threshold(readings, tables)
    if args.out == "-":
        sys.stdout.write(text(tables, threshold))
    else:
        write(args.out, tables, threshold)
    return 0


if __name__ == "__main__":
    sys.exit(main())
