"""The probe program (bench/photo/probe.cpp) run on photos, its lines read into records.
`read` and `see` need the standard library only; `strips` needs numpy and OpenCV."""
import os
import subprocess
import tempfile
from dataclasses import dataclass


@dataclass
class Patch:
    """A colour as the reader measures it: CIE Lab, and how its lightness varies (gold glitters)."""
    lab: list
    spread: float


@dataclass
class SeenRing:
    begin: int
    end: int
    colour: Patch
    strength: float


@dataclass
class Seen:
    """A body as `probe see` finds it, and its rings."""
    body: Patch
    rings: list


@dataclass
class StripRing:
    begin: int
    end: int
    chances: object  # the colour table's chance of each paint, in COLOURS' order (numpy)


@dataclass
class Strip:
    """The reader's own upright cut of a body (`probe strip`)."""
    to_photo: object  # 2x3, strip (x, y) -> photo (numpy)
    width: int
    height: int
    first: int  # the body's columns
    last: int
    rings: list


@dataclass
class Read:
    """One photo read (`probe read`)."""
    file: str
    rings: list  # the colours of the reading shown, first first
    value: str  # the likeliest value in ohms, '' if none
    confidence: float
    reason: str  # why it cannot tell; '' when it reads the value
    ms: float
    weight: float  # the likeliest value's weight before calibration
    agreed: bool  # whether both witnesses found it likeliest
    body: tuple  # centre x, y, length, width, angle; length 0 if none found

    @property
    def sure(self):
        return not self.reason


def see(probe, files):
    """{file name: Seen} of the photos whose body the reader finds."""
    if not files:
        return {}
    with tempfile.TemporaryDirectory() as pictures:
        lines = subprocess.run([probe, "see", pictures] + files, capture_output=True, text=True,
                               check=True).stdout.splitlines()
    out = {}
    for line in lines:
        f = line.split("\t")
        if int(f[1]) < 0:
            continue
        b = [float(v) for v in f[2].split()]
        rings = []
        for ring in f[4:]:
            v = [float(x) for x in ring.split()]
            rings.append(SeenRing(v[0], v[1], Patch(v[2:5], v[6]), v[5]))
        out[f[0]] = Seen(Patch(b[:3], b[3]), rings)
    return out


def strips(probe, files, colours=None):
    """{file name: Strip} of the photos whose body the reader finds, the rings' chances from the
    colour table given (the built-in one by default)."""
    import cv2
    import numpy as np
    env = dict(os.environ, **({"RINGCODE_PHOTO_MODEL": colours} if colours else {}))
    out = {}
    with tempfile.TemporaryDirectory() as pictures:
        res = subprocess.run([probe, "strip", pictures] + files, capture_output=True, text=True, check=True, env=env)
        for line in res.stdout.splitlines():
            f = line.split("\t")
            if f[1] == "-":
                continue
            m = np.array([float(v) for v in f[1].split()]).reshape(2, 3)
            strip = cv2.imread(os.path.join(pictures, os.path.splitext(f[0])[0] + ".png"))
            first, last = (int(v) for v in f[2].split())
            rings = []
            for ring in f[3:]:
                v = ring.split()
                rings.append(StripRing(int(v[0]), int(v[1]), np.array([float(p) for p in v[2:]])))
            out[f[0]] = Strip(m, strip.shape[1], strip.shape[0], first, last, rings)
    return out


def read(probe, files, env=None, one_core=False, boxes=None):
    """A Read of each photo, in their order; one_core pins the probe to the first core (for its times);
    boxes, one (x, y, w, h) a photo, reads each in its box as in a detector's. env as os.environ:
    RINGCODE_PHOTO_ANSWERING=older-witnesses in it reads without the ring reader, =ring-reader with it alone."""
    if not files:
        return []
    if boxes is None:
        arguments = ["read"] + files
    else:
        arguments = ["boxed"] + [a for f, b in zip(files, boxes) for a in [f] + [repr(float(v)) for v in b]]
    command = (["taskset", "-c", "0"] if one_core else []) + [probe] + arguments
    lines = subprocess.run(command, env=env, capture_output=True, text=True, check=True).stdout.splitlines()
    out = []
    for line in lines:
        f = line.split("\t")
        out.append(Read(f[0], f[1].split(), f[2], float(f[3]), f[4], float(f[6]), float(f[7]), f[8] == "1",
                        tuple(float(v) for v in f[9].split())))
    return out
