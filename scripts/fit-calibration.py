#!/usr/bin/python3
"""Fits the photo reader's calibration from readings of photos whose values
the colour table and segmenter were not fitted on.

    scripts/fit-calibration.py --readings FILE.tsv [--out FILE]

FILE.tsv is what bench/photo/measure.py --save writes: for each development
photo read by its fold's tables, the likeliest value's weight as the two
witnesses give it, whether each witness alone found it likeliest, and
whether it was right. The fit and the rule that chooses the threshold are
described in scripts/photofit/calibration.py.

Written as text (FILE) or, for a name ending .inc, as the C++ text the reader
builds in (photo/model/calibration.inc).
"""
import argparse
import sys

from photofit import calibration, readings


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--readings", required=True)
    ap.add_argument("--out", default="-")
    args = ap.parse_args()
    guessed = [r for r in readings.load(args.readings) if r.read.value]
    if not guessed:
        sys.exit("fit-calibration: no readings")
    tables = calibration.fit(guessed)
    threshold = calibration.choose_threshold(guessed, tables)
    if args.out == "-":
        sys.stdout.write(calibration.text(tables, threshold))
    else:
        calibration.write(args.out, tables, threshold)
    return 0


if __name__ == "__main__":
    sys.exit(main())
