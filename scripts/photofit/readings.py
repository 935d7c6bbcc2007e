"""The benchmark's readings: each labelled photo as the reader read it with its fold's tables,
saved by bench/photo/measure.py --save and fitted on by scripts/fit-calibration.py."""
from dataclasses import dataclass
from decimal import Decimal

from . import tsv
from .probe import Read

HEAD = ["kind", "file", "ohms", "rings", "value", "confidence", "reason", "ms", "fold", "weight", "agreed"]


@dataclass
class Reading:
    kind: str  # rig, closeup
    label: dict  # its row of labels.tsv: file, ohms, and where given rings (the count), tolerance_pct
    fold: int
    read: Read

    @property
    def right(self):
        return bool(self.read.value) and Decimal(self.read.value) == Decimal(self.label["ohms"])

    # what the calibration is fitted on
    @property
    def weight(self):
        return self.read.weight

    @property
    def agreed(self):
        return self.read.agreed


def save(path, readings):
    tsv.write(path, HEAD, ([x.kind, x.label["file"], x.label["ohms"], " ".join(x.read.rings), x.read.value,
                            f"{x.read.confidence:.4f}", x.read.reason, f"{x.read.ms:.1f}", x.fold,
                            f"{x.read.weight:.6f}", int(x.read.agreed)] for x in readings))


def load(path):
    """What save wrote (the label as file and ohms only; no body)."""
    return [Reading(r["kind"], {"file": r["file"], "ohms": r["ohms"]}, int(r["fold"]),
                    Read(r["file"], r["rings"].split(), r["value"], float(r["confidence"]), r["reason"],
                         float(r["ms"]), float(r["weight"]), r["agreed"] == "1", ()))
            for r in tsv.read(path)]
