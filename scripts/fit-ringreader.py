#!/usr/bin/python3
"""Trains the photo reader's ring reader: a small network that reads the rings along a part's strip
(scripts/photofit/ringstrip.py) as a text recogniser reads a word, a chance of each paint or of none
for every few columns, fitted with CTC.

    scripts/fit-ringreader.py [--photos DIR] [--probe PROBE] [--epochs N] [--threads N] [--fit-folds 2,3,4]
                              [--samples CACHE.pkl] [--save STATE | --load STATE]
                              [--out FILE.onnx | FILE.inc] [--measure SURE]
                              [--calibrate FILE.inc --out-of-fold 1=,2=S2,3=S3,4=S4]

It is fitted on every labelled set: the rings of closeup/, rig/, crops/ and bodies/, and valued/'s
parts, whose value fixes the rings up to the form (four rings or five, read either way: the loss
takes them all, weighed by how well each fits). Macro strips are made to look like desk photos:
shrunk so that rings are 2-6 px, JPEG-coded, blurred, lit otherwise, glared; the rings of crops/
are painted over in other paints, and once the network finds where valued/'s rings lie, they trade
places, so that the network meets every paint in every place, in macro and desk photos alike.

Folds are of values (photofit.ringsamples.value_fold): fold 0 is measured only, fold 1 chooses,
--fit-folds are fitted on. The figures are those of a network fitted on folds 2-4; once every choice
is made, the built-in one is fitted on all five (--fit-folds 0,1,2,3,4), since the photos it meets
are of other values still. The calibration is fitted on readings each made by a network not fitted
on its fold: for fold 1 the one fitted on folds 2-4, for fold k of 2-4 one fitted on the other three
of folds 1-4 (--fit-folds 1,3,4 --save S2, and so on); fold 0 stays out of it, to measure it on.
The readings it is fitted and measured on are the reader's own: the probe (built from bench/photo)
reads each sample with the network as its ring reader, the ring reader alone answering, so the
decoding and its prior live in the reader only. Written as ONNX, or for a name ending .inc as the
C++ text the reader builds in (photo/model/ringreader.inc). Needs python3-torch (CPU), python3-onnx,
python3-opencv and python3-sklearn. Its seeds are fixed; on two threads a run may still round its
sums otherwise than the last.
"""
import argparse
import math
import os
import pickle
import sys
import tempfile
import time
from collections import defaultdict
from dataclasses import dataclass
from decimal import Decimal

import numpy as np

try:
    import cv2
    import torch
    from torch import nn
except ImportError as e:
    sys.exit(f"fit-ringreader: {e}; install python3-opencv and python3-torch")

from photofit import calibration, onnx_file, probe, ringsamples, ringshuffle, ringstrip  # noqa: E402
from photofit.rings import COLOURS, MASK, value_of_rings  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CLASSES = 1 + len(COLOURS)  # none first, then the paints in the colour code's order
FRAMES = ringstrip.WIDTH // 4
IGNORE = -100
# the frames' own labels count this much beside the sequence's; the sequences' weight rises from
# nothing over the first epochs, since CTC alone settles on spelling the likeliest rings at the
# strip's ends, seeing nothing, before the frames have learnt where rings lie
BODY_WEIGHT, FRAME_WEIGHT = 0.5, 2.0
SEQUENCE_RAMP = 20


class RingReader(nn.Module):
    """Strip (N x 3 x HEIGHT x WIDTH, BGR in [0, 1]) -> N x (CLASSES + 1) x FRAMES: the log chances
    of each class, then the log odds that the frame lies on the part's body. It sees
    the strip as it is and against the mean of its middle rows, the body's own colour mostly: a
    ring's paint is judged against its body, whatever the light."""

    def __init__(self):
        super().__init__()

        def block(a, b, pool):
            return [nn.Conv2d(a, b, 3, padding=1, bias=False), nn.BatchNorm2d(b), nn.ReLU(), nn.MaxPool2d(pool)]

        self.features = nn.Sequential(*block(6, 24, (2, 2)), *block(24, 48, (2, 2)), *block(48, 64, (2, 1)),
                                      *block(64, 96, (2, 1)))
        # each frame sees little beyond its own ring: wider, the network learns the few values it
        # was fitted on by heart (fold 0 of valued/, 30 % read with five frames each side)
        self.sequence = nn.Sequential(
            nn.Conv1d(96 * 2, 96, 3, padding=1), nn.ReLU(),
            nn.Conv1d(96, 96, 1), nn.ReLU(),
            nn.Conv1d(96, CLASSES + 1, 1))

    def forward(self, x):
        h = x.shape[2]
        middle = x[:, :, h * 5 // 16:h * 11 // 16, :].mean(dim=(2, 3), keepdim=True)
        f = self.features(torch.cat([x, (x - middle) * 3], 1))  # N x 96 x 2 x FRAMES
        f = torch.cat([f[:, :, 0, :], f[:, :, 1, :]], 1)
        out = self.sequence(f)
        return torch.cat([torch.log_softmax(out[:, :CLASSES], 1), out[:, CLASSES:]], 1)


# A crop's rings are painted over in other paints this often, so that the network meets every paint in
# every place, not the few sequences of the values it is fitted on
REPAINT = 0.5
DIGIT_PAINTS = list(range(10))
MASK_CODE = {COLOURS.index(name): code for code, name in MASK.items()}
# A valued/ part's rings trade places this often, once the network has found where they lie (from
# ALIGN_FROM epochs on, found again every ALIGN_EVERY): its desk photos then show each paint in every
# place too, in their own light
SHUFFLE = 0.5
ALIGN_FROM, ALIGN_EVERY = 40, 10


def ctc_path(logp, seq):
    """The likeliest way the frames (classes x frames, log chances) spell seq: the frames of each ring
    and the path's log chance, or None when they cannot."""
    states = [0]
    for c in seq:
        states += [c + 1, 0]
    n, frames = len(states), logp.shape[1]
    if frames < len(seq):
        return None
    score = np.full((frames, n), -np.inf)
    back = np.zeros((frames, n), np.int64)
    score[0, 0], score[0, 1] = logp[0, 0], logp[states[1], 0]
    for t in range(1, frames):
        for i in range(n):
            options = [i, i - 1] + ([i - 2] if states[i] != 0 and i >= 2 and states[i] != states[i - 2] else [])
            options = [j for j in options if j >= 0]
            j = max(options, key=lambda k: score[t - 1, k])
            score[t, i], back[t, i] = score[t - 1, j] + logp[states[i], t], j
    end = n - 1 if score[-1, n - 1] >= score[-1, n - 2] else n - 2
    if not np.isfinite(score[-1, end]):
        return None
    path = [end]
    for t in range(frames - 1, 0, -1):
        path.append(back[t, path[-1]])
    path.reverse()
    rings = [[t for t, i in enumerate(path) if i == 2 * k + 1] for k in range(len(seq))]
    return rings, score[-1, end]


def alignments(model, samples):
    """Where each valued/ part's rings lie, as the network reads its plain strip: {id: [(along, paint)]},
    along in strip lengths from its centre, rings in strip order; only parts it reads as one of their
    sequences, each ring surely."""
    chosen = [s for s in samples if s.source == "valued" and s.sequences]
    out = {}
    model.eval()
    with torch.no_grad():
        for b in range(0, len(chosen), 64):
            part = chosen[b:b + 64]
            x = np.stack([(ringstrip.cut(s.patch, s.cx, s.cy, s.angle, s.length).astype(np.float32) / 255)
                          .transpose(2, 0, 1) for s in part])
            for s, logp in zip(part, model(torch.from_numpy(x))[:, :CLASSES].numpy()):
                best = None
                for seq in s.sequences:
                    found = ctc_path(logp, seq)
                    if found and (best is None or found[1] > best[2]):
                        best = (seq, found[0], found[1])
                if best is None:
                    continue
                seq, rings, _ = best
                if all(r and np.exp(logp[c + 1, r]).max() >= 0.5 for c, r in zip(seq, rings)):
                    out[id(s)] = [((np.mean(r) + 0.5) / FRAMES - 0.5, c) for c, r in zip(seq, rings)]
    model.train()
    return out


@dataclass
class Rings:
    """A crop's rings as its mask shows them: each ring's pixels and its colour, and the body's."""
    pixels: list
    colours: list
    body: np.ndarray


def rings_of(s):
    h, w = s.patch.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w]
    t = math.radians(s.angle)
    along = ((xs - s.cx) * math.cos(t) + (ys - s.cy) * math.sin(t)) / s.length
    across = (-(xs - s.cx) * math.sin(t) + (ys - s.cy) * math.cos(t)) / s.length
    body = (s.mask == 0) & (np.abs(along) <= 0.5 / ringsamples.LENGTHEN) & (np.abs(across) <= 0.06)
    if body.sum() < 10:
        return None
    pixels, colours = [], []
    for lo, hi, c in s.rings_along:
        mine = (s.mask == MASK_CODE[c]) & (along >= lo - 0.03) & (along <= hi + 0.03)
        if mine.sum() < 4:
            return None
        pixels.append(mine)
        colours.append(np.median(s.patch[mine].astype(np.float32), 0) + 1)
    return Rings(pixels, colours, np.median(s.patch[body].astype(np.float32), 0) + 1)


@dataclass
class Looks:
    """For each paint, its colours against their body's (BGR ratios) on the crops fitted on; and each
    crop's rings, found once."""
    paints: dict
    rings: dict  # id of the sample -> Rings


def paint_looks(samples):
    looks = Looks(defaultdict(list), {})
    for s in samples:
        if s.mask is None or s.rings_along is None:
            continue
        r = rings_of(s)
        if r is None:
            continue
        looks.rings[id(s)] = r
        for (_, _, c), colour in zip(s.rings_along, r.colours):
            looks.paints[c].append(colour / r.body)
    return looks


def repainted(s, looks, rng):
    """The crop with each ring but gold and silver painted over in a digit's paint, its light kept:
    (patch, rings along, sequences), or None."""
    r = looks.rings.get(id(s))
    if r is None:
        return None
    patch = s.patch.astype(np.float32)
    along = []
    for (lo, hi, c), pixels, colour in zip(s.rings_along, r.pixels, r.colours):
        if COLOURS[c] not in ("gold", "silver"):
            c = int(rng.choice([p for p in DIGIT_PAINTS if looks.paints.get(p)]))
            target = r.body * looks.paints[c][rng.integers(len(looks.paints[c]))]
            patch[pixels] *= target / colour
        along.append((lo, hi, c))
    seq = [c for _, _, c in along]
    return np.clip(patch, 0, 255).astype(np.uint8), along, ringsamples.both_ways([seq])


def desk_look(patch, cx, cy, length, rng):
    """The patch shrunk so that the part is 40-160 px long, JPEG-coded as phones do (4:2:0)."""
    target = rng.uniform(40, 160)
    if length <= target:
        return patch, cx, cy, length
    small, cx, cy, length = ringstrip.shrunk(patch, cx, cy, length, target / length, least=4)
    ok, coded = cv2.imencode(".jpg", small, [cv2.IMWRITE_JPEG_QUALITY, int(rng.uniform(40, 92))])
    if ok:
        small = cv2.imdecode(coded, cv2.IMREAD_COLOR)
    return small, cx, cy, length


def augmented(s, rng, looks=None, aligned=None):
    """The sample's strip as the network is fitted on it: (strip, frames on the body, frames' paints,
    the sequences it may carry)."""
    patch, rings_along, sequences = s.patch, s.rings_along, s.sequences
    if looks is not None and s.mask is not None and rng.random() < REPAINT:
        again = repainted(s, looks, rng)
        if again is not None:
            patch, rings_along, sequences = again
    cx, cy, length = s.cx, s.cy, s.length
    if rng.random() < (0.3 if s.source == "valued" else 0.5):
        patch, cx, cy, length = desk_look(patch, cx, cy, length, rng)
    t = math.radians(s.angle)
    along, across = rng.normal(0, 0.03) * length, rng.normal(0, 0.04) * length
    cx += along * math.cos(t) - across * math.sin(t)
    cy += along * math.sin(t) + across * math.cos(t)
    turn, stretch = rng.normal(0, 3), rng.uniform(0.92, 1.2)
    strip = ringstrip.cut(patch, cx, cy, s.angle + turn, length * stretch)
    if aligned and id(s) in aligned and rng.random() < SHUFFLE:
        again = ringshuffle.shuffled(strip, aligned[id(s)], along / length, turn, stretch, rng)
        if again is not None:
            strip, sequences = again[0], ringsamples.both_ways([again[1]])
    body, rings = frame_targets(rings_along, along / length, turn, stretch)
    x = strip.astype(np.float32) / 255
    x = x * np.exp(rng.normal(0, 0.12, 3)).astype(np.float32) * np.float32(math.exp(rng.normal(0, 0.25)))
    x = np.clip(x, 0, 1) ** np.float32(rng.uniform(0.8, 1.25))
    if rng.random() < 0.3:
        x = cv2.GaussianBlur(x, (0, 0), rng.uniform(0.4, 1.4))
    if rng.random() < 0.2:  # glare: a bright streak along or across the body
        g = np.zeros(x.shape[:2], np.float32)
        cv2.ellipse(g, (int(rng.uniform(0, x.shape[1])), int(rng.uniform(8, 24))),
                    (int(rng.uniform(4, 60)), int(rng.uniform(2, 6))), 0, 0, 360, 1.0, -1)
        g = cv2.GaussianBlur(g, (0, 0), 3)
        x = x + g[:, :, None] * np.float32(rng.uniform(0.2, 0.7))
    x = x + rng.normal(0, rng.uniform(0, 0.025), x.shape).astype(np.float32)
    if rng.random() < 0.5:
        x, body, rings = x[:, ::-1], body[::-1], rings[::-1]
    if rng.random() < 0.5:
        x = x[::-1]
    return np.clip(x, 0, 1).transpose(2, 0, 1).copy(), body.copy(), rings.copy(), sequences


def frame_targets(rings_along, along, turn, stretch):
    """Each frame of a strip cut `along` strip lengths off the sample's centre, `turn` degrees off its
    axis and `stretch` times as long: whether it lies on the body (1, 0), and for crops/ which paint
    it shows (class; IGNORE elsewhere)."""
    u = (np.arange(FRAMES) + 0.5) / FRAMES - 0.5
    at = along + u * stretch * math.cos(math.radians(turn))
    body = (np.abs(at) <= 0.5 / ringsamples.LENGTHEN).astype(np.float32)
    rings = np.full(FRAMES, IGNORE, np.int64)
    if rings_along is not None:
        rings[:] = 0
        for lo, hi, c in rings_along:
            rings[(at >= lo) & (at <= hi)] = c + 1
    return body, rings


def candidate_loss(logp, candidates, ctc):
    """-log of the summed chance of every sequence a sample may carry (candidates: for each sample,
    its sequences)."""
    n = len(candidates)
    k = max(len(c) for c in candidates)
    targets, lengths, index = [], [], []
    for i, seqs in enumerate(candidates):
        for j in range(k):
            seq = seqs[j % len(seqs)]
            targets += [c + 1 for c in seq]
            lengths.append(len(seq))
            index.append(i)
    lp = logp.permute(2, 0, 1)[:, index, :]  # T x (n k) x C
    losses = ctc(lp, torch.tensor(targets), torch.full((n * k,), FRAMES, dtype=torch.long), torch.tensor(lengths))
    losses = losses.view(n, k)
    return (-torch.logsumexp(-losses, 1) + math.log(k)).mean()


def fit(samples, epochs, seed=1):
    torch.manual_seed(seed)
    rng = np.random.default_rng(seed)
    model = RingReader()
    ctc = nn.CTCLoss(blank=0, reduction="none", zero_infinity=True)
    pool = [s for s in samples for _ in range(2 if s.source == "valued" else 1)]
    looks = paint_looks(samples)
    batch = 32
    steps = epochs * math.ceil(len(pool) / batch)
    opt = torch.optim.AdamW(model.parameters(), lr=3e-3, weight_decay=1e-4)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=3e-3, total_steps=steps, pct_start=0.15)
    aligned = None
    for epoch in range(epochs):
        if epoch >= ALIGN_FROM and (epoch - ALIGN_FROM) % ALIGN_EVERY == 0:
            aligned = alignments(model, samples)
            print(f"rings found in {len(aligned)} valued/ parts", file=sys.stderr)
        model.train()
        order = rng.permutation(len(pool))
        total, start = 0.0, time.time()
        for b in range(0, len(order), batch):
            chosen = [pool[i] for i in order[b:b + batch]]
            xs, bodies, rings, candidates = zip(*[augmented(s, rng, looks, aligned) for s in chosen])
            out = model(torch.from_numpy(np.stack(xs)))
            loss = min(1.0, epoch / SEQUENCE_RAMP) * candidate_loss(out[:, :CLASSES], candidates, ctc) + \
                BODY_WEIGHT * nn.functional.binary_cross_entropy_with_logits(out[:, CLASSES], torch.from_numpy(np.stack(bodies)))
            rings = torch.from_numpy(np.stack(rings))
            if (rings != IGNORE).any():
                loss = loss + FRAME_WEIGHT * nn.functional.nll_loss(out[:, :CLASSES], rings, ignore_index=IGNORE)
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            total += loss.item() * len(chosen)
        print(f"epoch {epoch + 1}: loss {total / len(pool):.3f} ({time.time() - start:.0f} s)", file=sys.stderr)
    model.eval()
    return model


def truth(s):
    """The values a sample's rings make, either way round."""
    if s.ohms:
        return {Decimal(s.ohms).normalize()}
    return {v for seq in s.sequences if (v := value_of_rings([COLOURS[c] for c in seq])) is not None}


@dataclass
class Judged:
    """A sample as the reader judges it: what the calibration is fitted on."""
    kind: str
    weight: float
    agreed: bool
    right: bool
    value: object


def judged(model, samples, probe_path):
    """Each sample read by the reader itself with `model` as its ring reader, the ring reader alone
    answering: valued/ parts in their labelled box, as in a detector's, the others whole."""
    with tempfile.TemporaryDirectory() as folder:
        network = os.path.join(folder, "ringreader.onnx")
        onnx_file.write(model, torch.zeros(1, 3, ringstrip.HEIGHT, ringstrip.WIDTH), "strip", "rings", network,
                        "fit-ringreader.py", "ring reader")
        env = dict(os.environ, RINGCODE_PHOTO_RINGREADER=network, RINGCODE_PHOTO_ANSWERING="ring-reader")
        paths, boxes = [], []
        for i, s in enumerate(samples):
            paths.append(os.path.join(folder, f"{i}.png"))
            cv2.imwrite(paths[-1], s.patch)
            if s.box is not None:
                w, h = s.box[0] * s.length, s.box[1] * s.length
                # the patch's pixel centres are at whole numbers, a box's edges are not
                boxes.append((s.cx + 0.5 - w / 2, s.cy + 0.5 - h / 2, w, h))
        whole = [i for i, s in enumerate(samples) if s.box is None]
        boxed = [i for i, s in enumerate(samples) if s.box is not None]
        reads = dict(zip(whole, probe.read(probe_path, [paths[i] for i in whole], env=env)))
        reads.update(zip(boxed, probe.read(probe_path, [paths[i] for i in boxed], env=env, boxes=boxes)))
    out = []
    for i, s in enumerate(samples):
        r = reads[i]
        value = Decimal(r.value).normalize() if r.value else None
        out.append(Judged(s.source, r.weight, r.agreed, value is not None and value in truth(s), value))
    return out


def calibrate(model, samples, path, out_of_fold, probe_path):
    """The calibration fitted on parts of a known value, each judged by a network not fitted on its
    value (out_of_fold: {fold: network}), its threshold chosen on them too; and its error (expected,
    over ten bins of confidence) on the held-out fold's parts, judged by `model`."""
    valued_kinds = {"valued", "rig", "closeup"}
    fitted_on = []
    for fold, net in sorted(out_of_fold.items()):
        fitted_on += judged(net, [s for s in samples if s.folds == {fold} and s.source in valued_kinds], probe_path)
    fitted_on = [j for j in fitted_on if j.value is not None]
    tables = calibration.fit(fitted_on)
    threshold = calibration.choose_threshold(fitted_on, tables)
    calibration.write(path, tables, threshold, "ringReaderCalibrationText",
                      "scripts/fit-ringreader.py from out-of-fold readings of folds " +
                      ", ".join(str(f) for f in sorted(out_of_fold)))
    held = [j for j in judged(model, [s for s in samples if s.folds == {0} and s.source in valued_kinds], probe_path)
            if j.value is not None]
    bins = defaultdict(list)
    for j in held:
        c = calibration.apply(tables, j.weight, j.agreed)
        bins[min(9, int(c * 10))].append((c, j.right))
    error = sum(abs(sum(c for c, _ in b) - sum(r for _, r in b)) for b in bins.values()) / max(1, len(held))
    print(f"calibration on {len(fitted_on)} readings: threshold {threshold:.2f}; "
          f"error on the held-out fold {error:.3f} ({len(held)} parts)")
    for kind in sorted(valued_kinds):
        mine = [j for j in held if j.kind == kind]
        sure = [j for j in mine if calibration.apply(tables, j.weight, j.agreed) >= threshold]
        print(f"  {kind}: {sum(j.right for j in sure)} right, {sum(not j.right for j in sure)} wrong of {len(mine)} with a value")


def loaded(path):
    model = RingReader()
    model.load_state_dict(torch.load(path))
    model.eval()
    return model


def measure(model, samples, sure, probe_path):
    """Right, wrong, cannot tell and likeliest right by set and by fold kind, the likeliest taken
    when its raw confidence reaches `sure`."""
    rows = defaultdict(lambda: [0, 0, 0, 0, 0])
    for s, j in zip(samples, judged(model, samples, probe_path)):
        kind = "held out" if 0 in s.folds else "choosing" if 1 in s.folds else "fitted"
        r = rows[(s.source, kind)]
        r[0] += 1
        if j.value is not None and j.weight >= sure:
            r[1 if j.right else 2] += 1
        else:
            r[3] += 1
            r[4] += j.right
    print("set\tfolds\tparts\tright\twrong\tcannot tell\tlikeliest right")
    for (source, kind), (n, right, wrong, cannot, likely) in sorted(rows.items()):
        print(f"{source}\t{kind}\t{n}\t{right} ({100 * right / n:.0f} %)\t{wrong}\t{cannot}\t{likely}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--probe", default=os.path.join(ROOT, "build", "release", "probe", "probe"))
    ap.add_argument("--samples", help="a cache of the samples cut (made when missing)")
    ap.add_argument("--epochs", type=int, default=80)
    ap.add_argument("--threads", type=int, default=2, help="torch's threads (two fits side by side: 1 each)")
    ap.add_argument("--fit-folds", default="2,3,4")
    ap.add_argument("--out")
    ap.add_argument("--save", help="the fitted network as a torch state (for --load)")
    ap.add_argument("--load")
    ap.add_argument("--calibrate", metavar="FILE", help="fit the calibration, written to FILE, on --out-of-fold")
    ap.add_argument("--out-of-fold", metavar="FOLD=STATE,...", default="1=",
                    help="for each fold, a network (--save) not fitted on it; none: this one")
    ap.add_argument("--measure", type=float, metavar="SURE", help="print the shares read at this raw confidence")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    if args.samples and os.path.exists(args.samples):
        with open(args.samples, "rb") as f:
            samples = pickle.load(f)
    else:
        samples = ringsamples.everything(args.photos, args.probe)
        if args.samples:
            with open(args.samples, "wb") as f:
                pickle.dump(samples, f)
    fit_folds = {int(v) for v in args.fit_folds.split(",")}
    fitted = [s for s in samples if s.folds and s.folds <= fit_folds]
    print(f"fitting on {len(fitted)} of {len(samples)} parts", file=sys.stderr)
    if args.load:
        model = loaded(args.load)
    else:
        model = fit(fitted, args.epochs)
    if args.save:
        torch.save(model.state_dict(), args.save)
    if args.calibrate:
        nets = {}
        for item in args.out_of_fold.split(","):
            fold, _, state = item.partition("=")
            nets[int(fold)] = loaded(state) if state else model
        calibrate(model, samples, args.calibrate, nets, args.probe)
    if args.measure is not None:
        measure(model, samples, args.measure, args.probe)
    if args.out:
        onnx_file.write(model, torch.zeros(1, 3, ringstrip.HEIGHT, ringstrip.WIDTH), "strip", "rings", args.out,
                        "fit-ringreader.py", "ring reader")


if __name__ == "__main__":
    main()
